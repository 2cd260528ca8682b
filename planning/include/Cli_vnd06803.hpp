// Unit Cli_vnd06803: the planning screen TfrmPlanObjtVenda (screen VND06803) and its module
// variables.
//
// Plans a month of daily targets for many stores in one step, on the application server:
// "Distribuir total" spreads a monthly total per store over the open days by weekday weights
// (by default each store's own weekdays of a year before), and "Histórico da loja" gives each
// store its own month of an earlier year, aligned by weekday, with an uplift. Closed days (the
// month's national holidays, editable) get no target. Before anything is written the screen
// shows what the plan writes and asks. Sources by concern: frame.cpp (layout, create, activate,
// close, the destination through the shared choice), rules.cpp (the entries and their checks),
// plan.cpp (preview and confirm), sales_plan.cpp ("Previsão" and "Distribuir total da rede",
// the plans made from actual sales, with their entries, checks and preview), undo.cpp (undoing the
// last plan), unit.cpp (factory and module variables). The constructor builds every control first;
// then wire_handlers() (wiring.cpp) binds each event below to its handler, all in one place (the
// destination's controls are the shared choice's, found through it).
//
//   control           event   handler                   file
//   rdbFilialTodos    click   rdbFilialTodosClick       frame.cpp
//   rdbFilialLista    click   rdbFilialListaClick       frame.cpp
//   rdbLojaTodos      click   rdbLojaTodosClick         frame.cpp
//   rdbLojaLista      click   rdbLojaListaClick         frame.cpp
//   btpFilialDestino  click   btpFilialDestinoClick     frame.cpp
//   btpLojaDestino    click   btpLojaDestinoClick       frame.cpp
//   grbFilial         exit    Vd_CdFilialDestino(true)  frame.cpp
//   depMes            exit    depMesExit                rules.cpp
//   rdbDistribuir     click   rdbDistribuirClick        rules.cpp
//   rdbHistorico      click   rdbHistoricoClick         rules.cpp
//   rdbPrevisao       click   rdbPrevisaoClick          sales_plan.cpp
//   rdbTotalRede      click   rdbTotalRedeClick         sales_plan.cpp
//   depMesBase        exit    Vd_MesBase(false)         sales_plan.cpp
//   mnuDesfazer       click   mnuDesfazerClick          undo.cpp
// The base form (objv/host/base_forms.hpp) runs sbtConfirmaClick (plan.cpp) for sbtConfirma and
// its menu item, and FormCreate, FormActivate and FormClose (frame.cpp) on create, activate and
// close.
#pragma once

#include "objv/host/host.hpp"
#include "objv/screens/destination_choice.hpp"
#include "objv/screens/openers.hpp"

#include <memory>
#include <string>

class TfrmPlanObjtVenda : public objv::host::TfrmRotiGeral {
public:
    TfrmPlanObjtVenda();
    ~TfrmPlanObjtVenda() override;

    // Month and closed days.
    objv::tk::GroupBox* grbMes = nullptr;
    objv::host::TDateEditPlus* depMes = nullptr;
    objv::tk::Edit* edtFechados = nullptr;
    objv::tk::Label* lblFeriados = nullptr;

    // Method.
    objv::tk::GroupBox* grbMetodo = nullptr;
    objv::tk::RadioButton* rdbDistribuir = nullptr;
    objv::tk::RadioButton* rdbHistorico = nullptr;
    objv::tk::Edit* edtTotal = nullptr;
    objv::tk::Edit* edtPesos = nullptr;
    objv::tk::Edit* edtAnos = nullptr;
    objv::tk::Edit* edtReajuste = nullptr; // the history's and the forecast's uplift
    objv::tk::RadioButton* rdbPrevisao = nullptr;
    objv::tk::RadioButton* rdbTotalRede = nullptr;
    objv::tk::Edit* edtRegiao = nullptr;
    objv::tk::Edit* edtTotalRede = nullptr;
    objv::tk::GroupBox* grbBase = nullptr;
    objv::tk::RadioButton* rdbBaseVendas = nullptr;
    objv::tk::RadioButton* rdbBaseObjetivos = nullptr;
    objv::host::TDateEditPlus* depMesBase = nullptr;
    objv::tk::Edit* edtParticipacoes = nullptr;

    // Fill or replace.
    objv::tk::GroupBox* grbModo = nullptr;
    objv::tk::RadioButton* rdbPreencher = nullptr;
    objv::tk::RadioButton* rdbSubstituir = nullptr;

    // The server's answer: the first store's planned month, with the run's totals and batch.
    objv::tk::RecordSet* cdsPlano = nullptr;
    // The answer of the plans from sales: a row per store with its total, share, method and
    // error, with the run's totals and batch.
    objv::tk::RecordSet* cdsPlanoVendas = nullptr;

    // Undo (undo.cpp): the routine menu's "Desfazer Último Planejamento".
    objv::tk::MenuItem* mnuDesfazer = nullptr;

private:
    // Tests reach the handlers and checks through this (defined by a test program as it needs).
    friend struct ScreenTestAccess;

    // Each concern builds its own controls; then wire_handlers() binds every handler.
    void build_frame();         // frame.cpp
    void build_entries();       // rules.cpp
    void build_undo();          // undo.cpp
    void build_sales_entries(); // sales_plan.cpp
    void wire_handlers();       // wiring.cpp
    std::unique_ptr<DestinationChoice> destino_;

    // Form (frame.cpp): create, activate, close; the base form calls them.
    void FormCreate() override;
    void FormActivate() override;
    void FormClose() override;

    // Handlers, in the order of the map at the top of this file.
    void rdbFilialTodosClick();
    void rdbFilialListaClick();
    void rdbLojaTodosClick();
    void rdbLojaListaClick();
    void btpFilialDestinoClick();
    void btpLojaDestinoClick();
    void depMesExit();
    void rdbDistribuirClick();
    void rdbHistoricoClick();
    void rdbPrevisaoClick();
    void rdbTotalRedeClick();
    void sbtConfirmaClick() override;
    void mnuDesfazerClick();

    // Checks: a failure shows its message by key, moves the focus and ends the operation.
    // `flag`: an empty entry is refused too.
    void Vd_CdFilialDestino(bool flag); // frame.cpp
    void Vd_CdLojaDestino(bool flag);   // frame.cpp
    void Vd_Mes(bool flag);             // rules.cpp, and the others
    void Vd_Fechados(bool flag);
    void Vd_Total(bool flag);
    void Vd_Pesos(bool flag);
    void Vd_Anos(bool flag);
    void Vd_Reajuste(bool flag);
    void Vd_TotalRede(bool flag); // sales_plan.cpp, and the three below
    void Vd_MesBase(bool flag);
    void Vd_Participacoes(bool flag);
    // The chain's total goes to every store of the region or the branches.
    void Vd_LojasRede();
    // "Previsão" and "Distribuir total da rede": checks, preview, confirm (sales_plan.cpp).
    void ConfirmaPlanoVendas();
    // The entries each method uses enabled, the others not (rules.cpp, sales_plan.cpp).
    void HabilitaMetodo();
    // The month must be open in every branch the destination reaches: an approved month takes
    // no plan (rules.cpp; asks the server).
    void Vd_MesAprovado();
    // The month's national holidays as its closed days (rules.cpp).
    void PreencheFeriados();
    // Back to an empty screen (plan.cpp).
    void LimpaTela();
    // Shows the text stored under the key as an error and ends the operation (frame.cpp).
    [[noreturn]] void abort_with(const char* key) const;

    // The batch the server kept for the last plan, to undo it ("" when there is none)
    // (undo.cpp).
    void remember_batch(objv::tk::RecordSet& answer);
    std::string last_batch;
    long long last_batch_rows = 0;
};

// Module variables of the unit; none is exported.
extern TfrmPlanObjtVenda* frmPlanObjtVenda;
extern bool boIdCriadoPlano;
extern std::string stFiliaisPlano;
extern std::string stLojasPlano;

// CriaPlanObjtVenda() is declared in objv/screens/openers.hpp.

void Cli_vnd06803_Initialization();
void Cli_vnd06803_Finalization();
