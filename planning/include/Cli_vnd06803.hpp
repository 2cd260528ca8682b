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
// plan.cpp (preview and confirm), undo.cpp (undoing the last plan), unit.cpp (factory and module
// variables).
#pragma once

#include "destination_choice.hpp"
#include "objv/host/host.hpp"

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
    objv::tk::Edit* edtReajuste = nullptr;

    // Fill or replace.
    objv::tk::GroupBox* grbModo = nullptr;
    objv::tk::RadioButton* rdbPreencher = nullptr;
    objv::tk::RadioButton* rdbSubstituir = nullptr;

    // The server's answer: the first store's planned month, with the run's totals.
    objv::tk::RecordSet* cdsPlano = nullptr;

    // Frame (frame.cpp).
    void FormCreate() override;
    void FormActivate() override;
    void FormClose() override;
    void rdbFilialTodosClick();
    void rdbFilialListaClick();
    void rdbLojaTodosClick();
    void rdbLojaListaClick();
    void btpFilialDestinoClick();
    void btpLojaDestinoClick();
    void Vd_CdFilialDestino(bool flag);
    void Vd_CdLojaDestino(bool flag);

    // Entries (rules.cpp).
    void depMesExit();
    void rdbDistribuirClick();
    void rdbHistoricoClick();
    void PreencheFeriados();
    void Vd_Mes(bool flag);
    void Vd_Fechados(bool flag);
    void Vd_Total(bool flag);
    void Vd_Pesos(bool flag);
    void Vd_Anos(bool flag);
    void Vd_Reajuste(bool flag);

    // Plan (plan.cpp).
    void sbtConfirmaClick() override;
    void LimpaTela();

    // Undoing the last plan of this screen (undo.cpp).
    objv::tk::MenuItem* mnuDesfazer = nullptr;
    void mnuDesfazerClick();
    void remember_batch();
    std::string last_batch;
    long long last_batch_rows = 0;

    // Shows the text stored under the key as an error and ends the operation (frame.cpp).
    [[noreturn]] void abort_with(const char* key) const;

private:
    void build_frame();   // frame.cpp
    void build_entries(); // rules.cpp
    void build_undo();    // undo.cpp
    std::unique_ptr<DestinationChoice> destino_;
};

// Module variables of the unit; none is exported.
extern TfrmPlanObjtVenda* frmPlanObjtVenda;
extern bool boIdCriadoPlano;
extern std::string stFiliaisPlano;
extern std::string stLojasPlano;

void CriaPlanObjtVenda();

void Cli_vnd06803_Initialization();
void Cli_vnd06803_Finalization();
