// Undoing the screen's last transfer: the server removes exactly the rows that transfer wrote,
// or refuses when any of them was changed since.
#include "Cli_vnd06802.hpp"

#include "objv/host/functions.hpp"
#include "objv/host/module_server.hpp"
#include "objv/host/person.hpp"

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

// Texts of this command alone: the screen's message table keeps the screen's own catalogue.
constexpr const char* kNothing = "Nenhuma transferência desta tela para desfazer.";

} // namespace

void TfrmObjtVndAutomatico::build_undo() {
    mnuDesfazer = &add<tk::MenuItem>("mnuDesfazer", mnuRotina);
    mnuDesfazer->set_caption("Desfazer Última Transferência");
    mnuDesfazer->set_hint("Remove as metas gravadas pela última transferência desta tela");
}

void TfrmObjtVndAutomatico::remember_batch(const objv::wire::DataPacket& p) {
    last_batch.clear();
    last_batch_rows = 0;
    const int batch = p.field_index("NRLOTE"), rows = p.field_index("QTREGISTROS");
    if (p.rows.size() != 1 || batch < 0 || rows < 0)
        return; // a server that keeps no batch
    if (const auto* id = std::get_if<std::string>(&p.rows[0][static_cast<std::size_t>(batch)]))
        last_batch = *id;
    if (const auto* n = std::get_if<std::int64_t>(&p.rows[0][static_cast<std::size_t>(rows)]))
        last_batch_rows = *n;
}

void TfrmObjtVndAutomatico::mnuDesfazerClick() {
    if (last_batch.empty()) {
        host::person().show_message(host::MsgKind::Information, kNothing);
        return;
    }
    if (!host::person().confirm_removal("Desfazer a última transferência? Registros gravados "
                                        "por ela: " +
                                            std::to_string(last_batch_rows) + ".",
                                        help_context()))
        return;
    const objv::wire::DataPacket p = host::CheckResultServ(
        host::module_server().call("setDesfazTransferencia", {last_batch}), true, 0);
    long long removed = 0;
    if (p.rows.size() == 1 && !p.rows[0].empty())
        if (const auto* n = std::get_if<std::int64_t>(&p.rows[0][0]))
            removed = *n;
    last_batch.clear();
    host::person().show_message(
        host::MsgKind::Information,
        "Transferência desfeita; registros removidos: " + std::to_string(removed) + ".");
}
