// The destination of a transfer: all branches or a list of them, all their stores or a list of
// stores, held in the selection texts stFiliaisDestino and stLojasDestino, and the checks of
// that choice. The rules are the shared destination choice's (destination_choice.hpp). Beside
// it, the line that says what a transfer would write as the choices stand.
#include "Cli_vnd06802.hpp"

#include <chrono>

namespace tk = objv::tk;
namespace host = objv::host;

void TfrmObjtVndAutomatico::build_destination() {
    destino_ = std::make_unique<DestinationChoice>(*this, stFiliaisDestino, stLojasDestino);
    destino_->build(grbDadosRel, {8, 126, 415, 162}, 1);
    grbDestino = destino_->grbDestino;
    grbFilial = destino_->grbFilial;
    rdbFilialTodos = destino_->rdbFilialTodos;
    rdbFilialLista = destino_->rdbFilialLista;
    btpFilialDestino = destino_->btpFilialDestino;
    grbLoja = destino_->grbLoja;
    rdbLojaTodos = destino_->rdbLojaTodos;
    rdbLojaLista = destino_->rdbLojaLista;
    btpLojaDestino = destino_->btpLojaDestino;
    qryFilialDestino = destino_->qryFilialDestino;
    qryLojaDestino = destino_->qryLojaDestino;
    dtsFilialDestino = destino_->dtsFilialDestino;
    dtsLojaDestino = destino_->dtsLojaDestino;

    lblEscopo = &add<tk::Label>("lblEscopo", grbDadosRel);
    lblEscopo->set_bounds({12, 289, 410, 13});
    lblEscopo->set_caption("");
}

void TfrmObjtVndAutomatico::show_scope() {
    std::optional<long long> days;
    const auto first = depPerDestinoInicial->GetDate(), last = depPerDestinoFinal->GetDate();
    if (first && last && *first <= *last)
        days = (std::chrono::sys_days(*last) - std::chrono::sys_days(*first)).count() + 1;
    // A line that only informs never stops the person's work: without its count it is blank.
    try {
        lblEscopo->set_caption(DestinationChoice::scope_text(destino_->scope(), days));
    } catch (const tk::Error&) {
        lblEscopo->set_caption("");
    }
}

void TfrmObjtVndAutomatico::rdbFilialTodosClick() {
    destino_->all_branches_selected();
    show_scope();
}
void TfrmObjtVndAutomatico::rdbFilialListaClick() {
    destino_->branch_list_selected();
    show_scope();
}
void TfrmObjtVndAutomatico::rdbLojaTodosClick() {
    destino_->all_stores_selected();
    show_scope();
}
void TfrmObjtVndAutomatico::rdbLojaListaClick() {
    destino_->store_list_selected();
    show_scope();
}
void TfrmObjtVndAutomatico::btpFilialDestinoClick() {
    destino_->choose_branches();
    show_scope();
}
void TfrmObjtVndAutomatico::btpLojaDestinoClick() {
    destino_->choose_stores();
    show_scope();
}

// Group exits: the store choice is verified only when the transfer is confirmed.

void TfrmObjtVndAutomatico::grbFilialExit() {
    Vd_CdFilialDestino(true);
}

void TfrmObjtVndAutomatico::grbLojaExit() {}

void TfrmObjtVndAutomatico::Vd_CdFilialDestino(bool flag) {
    destino_->check_branches(flag);
}
void TfrmObjtVndAutomatico::Vd_CdLojaDestino(bool flag) {
    destino_->check_stores(flag);
}
