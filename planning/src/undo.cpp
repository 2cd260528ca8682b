// Undoing the screen's last plan: the server puts the plan's store-months back as they were
// (what it replaced comes back), or refuses when any of those days changed since.
#include "Cli_vnd06803.hpp"

#include "objv/host/functions.hpp"
#include "objv/host/module_server.hpp"
#include "objv/host/person.hpp"

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

// Texts of this command alone: the screen's message table keeps the screen's own catalogue.
constexpr const char* kNothing = "Nenhum planejamento desta tela para desfazer.";

} // namespace

void TfrmPlanObjtVenda::build_undo() {
    mnuDesfazer = &add<tk::MenuItem>("mnuDesfazer", mnuRotina);
    mnuDesfazer->set_caption("Desfazer Último Planejamento");
    mnuDesfazer->set_hint("Devolve os dias do último planejamento desta tela ao que eram antes");
}

void TfrmPlanObjtVenda::remember_batch(tk::RecordSet& answer) {
    last_batch.clear();
    last_batch_rows = 0;
    answer.first();
    if (answer.eof())
        return;
    if (const auto* id = std::get_if<std::string>(&answer.field("NRLOTE").value()))
        last_batch = *id;
    if (const auto* n = std::get_if<std::int64_t>(&answer.field("QTREGISTROS").value()))
        last_batch_rows = *n;
}

void TfrmPlanObjtVenda::mnuDesfazerClick() {
    if (last_batch.empty()) {
        host::person().show_message(host::MsgKind::Information, kNothing);
        return;
    }
    if (!host::person().confirm_removal("Desfazer o último planejamento? Registros gravados por "
                                        "ele: " +
                                            std::to_string(last_batch_rows) + ".",
                                        help_context()))
        return;
    const objv::wire::DataPacket p =
        host::CheckResultServ(host::module_server().call("setDesfazLote", {last_batch}), true, 0);
    long long removed = 0;
    if (p.rows.size() == 1 && !p.rows[0].empty())
        if (const auto* n = std::get_if<std::int64_t>(&p.rows[0][0]))
            removed = *n;
    last_batch.clear();
    host::person().show_message(
        host::MsgKind::Information,
        "Planejamento desfeito; registros removidos: " + std::to_string(removed) + ".");
}
