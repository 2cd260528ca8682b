// The destination of a transfer: all branches or a list of them, all their stores or a list of
// stores, held in the selection texts stFiliaisDestino and stLojasDestino, and the checks of
// that choice. The rules are the shared destination choice's (destination_choice.hpp).
#include "Cli_vnd06802.hpp"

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
}

void TfrmObjtVndAutomatico::rdbFilialTodosClick() {
    destino_->all_branches_selected();
}
void TfrmObjtVndAutomatico::rdbFilialListaClick() {
    destino_->branch_list_selected();
}
void TfrmObjtVndAutomatico::rdbLojaTodosClick() {
    destino_->all_stores_selected();
}
void TfrmObjtVndAutomatico::rdbLojaListaClick() {
    destino_->store_list_selected();
}
void TfrmObjtVndAutomatico::btpFilialDestinoClick() {
    destino_->choose_branches();
}
void TfrmObjtVndAutomatico::btpLojaDestinoClick() {
    destino_->choose_stores();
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
