// Unit Cli_vnd06802: the target transfer screen TfrmObjtVndAutomatico (screen VND06802) and its
// module variables.
//
// Copies the daily targets of one origin store and period to many destination stores and to a
// destination period of the same length. Sources by concern: frame.cpp (layout, create,
// activate, close), origin.cpp, destination.cpp, periods.cpp, uplift.cpp, transfer.cpp (confirm
// and reset), undo.cpp. The constructor builds every control first; then wire_handlers()
// (wiring.cpp) binds each event below to its handler, all in one place.
//
//   control               event          handler                    file
//   btpFilialOrigem       before search  btpFilialOrigemBeforePesq  origin.cpp
//   btpFilialOrigem       after search   btpFilialOrigemAfterPesq   origin.cpp
//   btpLoja               before search  btpLojaBeforePesq          origin.cpp
//   btpLoja               after search   btpLojaAfterPesq           origin.cpp
//   medFilialOrigem       change         medFilialOrigemChange      origin.cpp
//   medLojaOrigem         change         medLojaOrigemChange        origin.cpp
//   medFilialOrigem       exit           medFilialOrigemExit        origin.cpp
//   medLojaOrigem         exit           medLojaOrigemExit          origin.cpp
//   grbOrigem             exit           grbOrigemExit              origin.cpp
//   rdbFilialTodos        click          rdbFilialTodosClick        destination.cpp
//   rdbFilialLista        click          rdbFilialListaClick        destination.cpp
//   rdbLojaTodos          click          rdbLojaTodosClick          destination.cpp
//   rdbLojaLista          click          rdbLojaListaClick          destination.cpp
//   btpFilialDestino      click          btpFilialDestinoClick      destination.cpp
//   btpLojaDestino        click          btpLojaDestinoClick        destination.cpp
//   grbFilial             exit           grbFilialExit              destination.cpp
//   grbLoja               exit           grbLojaExit                destination.cpp
//   depPerOrigemInicial   exit           depPerOrigemInicialExit    periods.cpp
//   depPerOrigemFinal     exit           depPerOrigemFinalExit      periods.cpp
//   depPerDestinoInicial  exit           depPerDestinoInicialExit   periods.cpp
//   depPerDestinoFinal    exit           depPerDestinoFinalExit     periods.cpp
//   grbPerDestino         exit           grbPerDestinoExit          periods.cpp
//   depPerDestinoInicial  text change    show_scope                 destination.cpp
//   depPerDestinoFinal    text change    show_scope                 destination.cpp
//   mnuDesfazer           click          mnuDesfazerClick           undo.cpp
// The base form (objv/host/base_forms.hpp) runs sbtConfirmaClick (transfer.cpp) for sbtConfirma
// and its menu item, and FormCreate, FormActivate and FormClose (frame.cpp) on create, activate
// and close.
#pragma once

#include "objv/host/host.hpp"
#include "objv/screens/destination_choice.hpp"
#include "objv/screens/openers.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TfrmObjtVndAutomatico : public objv::host::TfrmRotiGeral {
public:
    TfrmObjtVndAutomatico();
    ~TfrmObjtVndAutomatico() override;

    // Origin.
    objv::tk::GroupBox* grbOrigem = nullptr;
    objv::tk::Label* lblFilialOrigem = nullptr;
    objv::tk::MaskedEdit* medFilialOrigem = nullptr;
    objv::host::TBtnPesquisa* btpFilialOrigem = nullptr;
    objv::tk::Edit* edtFilialOrigem = nullptr;
    objv::tk::Label* lblLoja = nullptr;
    objv::tk::MaskedEdit* medLojaOrigem = nullptr;
    objv::host::TBtnPesquisa* btpLoja = nullptr;
    objv::tk::Edit* edtLojaOrigem = nullptr;
    objv::tk::GroupBox* grbPerOrigem = nullptr;
    objv::host::TDateEditPlus* depPerOrigemInicial = nullptr;
    objv::host::TDateEditPlus* depPerOrigemFinal = nullptr;

    // Destination.
    objv::tk::GroupBox* grbDestino = nullptr;
    objv::tk::GroupBox* grbFilial = nullptr;
    objv::tk::RadioButton* rdbFilialTodos = nullptr;
    objv::tk::RadioButton* rdbFilialLista = nullptr;
    objv::host::TBtnPesquisa* btpFilialDestino = nullptr;
    objv::tk::GroupBox* grbLoja = nullptr;
    objv::tk::RadioButton* rdbLojaTodos = nullptr;
    objv::tk::RadioButton* rdbLojaLista = nullptr;
    objv::host::TBtnPesquisa* btpLojaDestino = nullptr;
    objv::tk::GroupBox* grbPerDestino = nullptr;
    objv::host::TDateEditPlus* depPerDestinoInicial = nullptr;
    objv::host::TDateEditPlus* depPerDestinoFinal = nullptr;
    objv::tk::Edit* edtReajuste = nullptr; // optional uplift of the copied values (uplift.cpp)
    // What the transfer would write as the choices stand, display only (destination.cpp).
    objv::tk::Label* lblEscopo = nullptr;

    // Queries, data sources, record sets.
    objv::host::TADOIBQuery* qryFilialOrigem = nullptr;
    objv::host::TADOIBQuery* qryLojaOrigem = nullptr;
    objv::host::TADOIBQuery* qryFilialDestino = nullptr;
    objv::host::TADOIBQuery* qryLojaDestino = nullptr;
    objv::tk::DataSource* dtsFilialOrigem = nullptr;
    objv::tk::DataSource* dtsLojaOrigem = nullptr;
    objv::tk::DataSource* dtsFilialDestino = nullptr;
    objv::tk::DataSource* dtsLojaDestino = nullptr;
    objv::tk::RecordSet* cdsTestaObjt = nullptr;
    objv::tk::RecordSet* cdsMetaVndLoja = nullptr;

    // Undo (undo.cpp): the routine menu's "Desfazer Última Transferência".
    objv::tk::MenuItem* mnuDesfazer = nullptr;

private:
    // Tests reach the handlers and checks through this (defined by a test program as it needs).
    friend struct ScreenTestAccess;

    // Each concern builds its own controls; then wire_handlers() binds every handler.
    void build_frame();                          // frame.cpp
    void build_origin();                         // origin.cpp
    void build_destination();                    // destination.cpp
    void build_periods();                        // periods.cpp
    void build_uplift();                         // uplift.cpp
    void build_undo();                           // undo.cpp
    void wire_handlers();                        // wiring.cpp
    std::unique_ptr<DestinationChoice> destino_; // builds and checks the destination controls

    // Form (frame.cpp): create, activate, close; the base form calls them.
    void FormCreate() override;
    void FormActivate() override;
    void FormClose() override;

    // Handlers, in the order of the map at the top of this file.
    void btpFilialOrigemBeforePesq();
    void btpFilialOrigemAfterPesq();
    void btpLojaBeforePesq();
    void btpLojaAfterPesq();
    void medFilialOrigemChange();
    void medLojaOrigemChange();
    void medFilialOrigemExit();
    void medLojaOrigemExit();
    void grbOrigemExit();
    void rdbFilialTodosClick();
    void rdbFilialListaClick();
    void rdbLojaTodosClick();
    void rdbLojaListaClick();
    void btpFilialDestinoClick();
    void btpLojaDestinoClick();
    void grbFilialExit();
    void grbLojaExit();
    void depPerOrigemInicialExit();
    void depPerOrigemFinalExit();
    void depPerDestinoInicialExit();
    void depPerDestinoFinalExit();
    void grbPerDestinoExit();
    void mnuDesfazerClick();
    void sbtConfirmaClick() override;

    // Checks: a failure shows its message by key, moves the focus and ends the operation.
    // `flag`: an empty entry is refused too.
    void Vd_CdFilialOrigem(bool flag);  // origin.cpp
    void Vd_CdLojaOrigem(bool flag);    // origin.cpp
    void Vd_CdFilialDestino(bool flag); // destination.cpp
    void Vd_CdLojaDestino(bool flag);   // destination.cpp
    void Vd_Reajuste(bool flag);        // uplift.cpp
    // The periods' checks (periods.cpp).
    void ConferePeriodoOrigem();
    void ConferePeriodoDest();
    void ConsistePeriodos();
    // The destination period must be open in every branch the destination reaches: an approved
    // month takes no transfer (periods.cpp; asks the server).
    void Vd_MesAprovado();
    // The uplift typed, none when empty (uplift.cpp).
    std::optional<double> Reajuste() const;
    // Puts in lblEscopo how many stores, branches and days the choices reach now
    // (destination.cpp); the destination period's editors call it as they change.
    void show_scope();
    std::vector<objv::tk::Subscription> scope_watch_;
    // Back to an empty screen for another transfer (transfer.cpp).
    void LimpaTela();
    // Signed in as a user of one branch, the origin branch is that branch and cannot be
    // changed, as the sales-target screen's branch (origin.cpp); true when it locked it.
    bool apply_origin_branch_lock();
    // The batch the server kept for the last transfer, to undo it ("" when there is none)
    // (undo.cpp).
    void remember_batch(const objv::wire::DataPacket& transfer_answer);
    std::string last_batch;
    long long last_batch_rows = 0;

    // Shows the text stored under the key as an error and ends the operation (frame.cpp).
    [[noreturn]] void abort_with(const char* key) const;
    // While a failed branch check takes the person to the branch field: the store cannot be
    // judged before the branch is given, so leaving the store field checks nothing then.
    bool to_branch_for_check_ = false;
};

// Module variables of the unit. frmObjtVndAutomatico is exported undecorated by the module;
// the others are the unit's own.
extern "C" {
extern TfrmObjtVndAutomatico* frmObjtVndAutomatico;
}
extern bool boIdCriadoAutomatico;
extern bool boPrimeiraAtivacao;
extern std::string stFiliaisDestino;
extern std::string stLojasDestino;

// CriaObjtVndAutomatico() is declared in objv/screens/openers.hpp.

void Cli_vnd06802_Initialization();
void Cli_vnd06802_Finalization();
