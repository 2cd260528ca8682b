// The transfer: every check again, the destination test, the origin read and the copy on the
// application server, then another transfer (reset) or the end (close).
#include "Cli_vnd06802.hpp"

#include "objv/host/module_server.hpp"

#include <functional>

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

constexpr int kLoadingAnimation = 6;

objv::wire::Date date_of(const host::TDateEditPlus& editor) {
    auto d = editor.GetDate();
    if (!d)
        throw tk::Error("Data inválida em " + editor.name() + ".");
    return *d;
}

// One call behind the wait animation, its answer checked, then `use` on it while
// the animation still shows; it is hidden on every way out.
void call_server(const std::string& method, std::vector<host::ServerArg> args,
                 const std::function<void(const objv::wire::DataPacket&)>& use) {
    auto& server = host::module_server();
    host::ShowAvi avi(kLoadingAnimation);
    const auto packet = host::checked_call(server, method, std::move(args));
    use(packet);
}

} // namespace

void TfrmObjtVndAutomatico::sbtConfirmaClick() {
    Vd_CdFilialOrigem(true);
    Vd_CdLojaOrigem(true);
    ConferePeriodoOrigem();
    Vd_CdFilialDestino(true);
    Vd_CdLojaDestino(true);
    ConferePeriodoDest();
    ConsistePeriodos();
    Vd_Reajuste(true);

    const auto origin_branch = medFilialOrigem->text();
    const auto origin_store = medLojaOrigem->text();
    const auto origin_first = date_of(*depPerOrigemInicial);
    const auto origin_last = date_of(*depPerOrigemFinal);
    const auto dest_first = date_of(*depPerDestinoInicial);
    const auto dest_last = date_of(*depPerDestinoFinal);

    // Destination test: targets already in the destination period stop the whole transfer.
    auto dest = destino_->args();
    call_server("getTestaObj",
                {dest.branch_list, dest.all_branches, dest.store_list, dest.all_stores, dest_first,
                 dest_last},
                [this](const objv::wire::DataPacket& p) {
                    cdsTestaObjt->load(p);
                    if (!cdsTestaObjt->is_empty())
                        abort_with("Inf_Grav");
                });

    // Taken anew from the choices: what the server may have left in them is never read.
    dest = destino_->args();

    // Origin read: an origin without targets has nothing to copy.
    call_server("getMetaVndLoja", {origin_branch, origin_store, origin_first, origin_last},
                [this](const objv::wire::DataPacket& p) {
                    cdsMetaVndLoja->load(p);
                    if (cdsMetaVndLoja->is_empty()) {
                        set_focus(*medFilialOrigem);
                        abort_with("Dia_Vazio");
                    }
                });

    // Last of the checks, before the write: the destination period in an approved month.
    Vd_MesAprovado();

    // The copy; its answer tells the batch that undoes it. An uplift goes last, only when one
    // was typed.
    std::vector<host::ServerArg> copy{
        dest_first,   dest_last,       dest.branch_list, dest.all_branches, dest.store_list,
        origin_store, dest.all_stores, origin_first,     origin_last,       origin_branch};
    if (const auto uplift = Reajuste())
        copy.emplace_back(*uplift);
    call_server("getConfMetaVndLoja", std::move(copy),
                [this](const objv::wire::DataPacket& p) { remember_batch(p); });

    if (msgPadrao->ShowMsg("Transf_Comp", host::DialogType::Confirmation,
                           {host::DialogButton::Yes, host::DialogButton::No},
                           0) == host::DialogButton::Yes)
        LimpaTela();
    else
        frmObjtVndAutomatico->close();
}

void TfrmObjtVndAutomatico::LimpaTela() {
    // Clearing the branch clears the branch name, the store and the store name too; a locked
    // branch stays, and the store is cleared alone.
    if (medFilialOrigem->enabled()) {
        set_focus(*medFilialOrigem);
        medFilialOrigem->clear();
    } else {
        set_focus(*medLojaOrigem);
        medLojaOrigem->clear();
    }
    destino_->reset();
    depPerOrigemInicial->clear();
    depPerOrigemFinal->clear();
    depPerDestinoInicial->clear();
    depPerDestinoFinal->clear();
    edtReajuste->clear();
    show_scope();
}
