// Daily targets: every post or delete goes to the application server at once, one change per
// call, and is merged or undone; verify and cancel reload from the server.
#include "Cli_vnd06800.hpp"

namespace tk = objv::tk;
namespace host = objv::host;

void TfrmObjtVenda::cdsObjtVendaAfterPost() {
    if (cdsObjtVenda->change_count() <= 0)
        return;
    try {
        host::ShowAvi avi(1);
        call_server("SetObjVenda", {cdsObjtVenda->change_set()});
        cdsObjtVenda->merge_change_log();
    } catch (...) {
        // The animation is already hidden here. The screen never keeps an unsent change: a new
        // row disappears, an edited one gets its values back, a deleted one returns.
        cdsObjtVenda->cancel_updates();
        throw;
    }
}

void TfrmObjtVenda::cdsObjtVendaAfterCancel() {
    if (cdsObjtVenda->change_count() > 0)
        cdsObjtVenda->cancel_updates();
}

void TfrmObjtVenda::sbtVerificarClick() {
    // The product list belongs to a loaded month: with the daily set closed there is no branch
    // and store to ask for, and an empty answer would only wipe what is shown.
    if (pgcPadrao->active_page() != tshPadrao && !cdsObjtVenda->active())
        return;
    host::ShowAvi avi(6);
    if (pgcPadrao->active_page() == tshPadrao) {
        load_daily_targets();
        return;
    }
    // The product targets of the current daily row's branch and store.
    cdsMETAVNDPRODLOJA->load(
        call_server("getMETAVNDPRODLOJA", {cdsObjtVenda->field("CDFILIAL").as_string(), first_day(),
                                           cdsObjtVenda->field("CDLOJA").as_string(), last_day()}));
}

void TfrmObjtVenda::sbtCancelarClick() {
    TfrmPadraoGrid::sbtCancelarClick();
    host::ShowAvi avi(6);
    // The daily targets, whatever tab is active.
    load_daily_targets();
}
