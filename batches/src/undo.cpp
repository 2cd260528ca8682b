// Undoing the selected batch: the server removes what it wrote and puts back what it replaced,
// or refuses when any of its days changed since or the user may not write its branches.
#include "Cli_vnd06806.hpp"

#include "objv/host/functions.hpp"
#include "objv/host/module_server.hpp"

#include <fmt/format.h>

namespace host = objv::host;

void TfrmLoteObjtVenda::sbtConfirmaClick() {
    if (!cdsLotes->active() || cdsLotes->is_empty())
        abort_with("Lote_Vazio");
    if (!cdsLotes->field("DTDESFEITO").is_null())
        abort_with("Lote_Desfeito");
    const std::string batch = cdsLotes->field("NRLOTE").as_string();
    // The question names the batch, so that the person sees which one goes; "Não" is its default.
    const std::string question = fmt::format(
        "{} por {}: {}; registros gravados: {}.\n\n{}", cdsLotes->field("TPLOTE").as_string(),
        cdsLotes->field("CDUSUARIO").is_null() ? std::string("-")
                                               : cdsLotes->field("CDUSUARIO").as_string(),
        cdsLotes->field("DSLOTE").as_string(), cdsLotes->field("QTREGISTROS").as_string(),
        msgPadrao->Msg("Conf_Desfaz"));
    if (!host::person().confirm_removal(question, help_context()))
        return;
    const objv::wire::DataPacket p =
        host::checked_call(host::module_server(), "setDesfazLote", {batch});
    std::int64_t removed = 0;
    if (p.rows.size() == 1 && !p.rows[0].empty())
        if (const auto* n = std::get_if<std::int64_t>(&p.rows[0][0]))
            removed = *n;
    CarregaLotes(batch);
    host::person().show_message(host::MsgKind::Information,
                                fmt::format("{} {}.", msgPadrao->Msg("Lote_Ok"), removed));
}
