// Unit Cli_vnd06805: the sheet screen TfrmPlanilhaObjtVenda (screen VND06805) and its module
// variables.
//
// A month of daily targets for many stores in one sheet, edited like a spreadsheet: rows are the
// chosen stores (code and name), columns the days of the month with their weekday, closed days
// (the month's national holidays and the days the planner adds) greyed, with totals per store,
// per day and overall and, on demand, per week. The matrix control (objv/toolkit/matrix.hpp)
// does the typing, pasting, adjusting and undoing; this screen loads it from the server and
// saves its changes as one batch. Sources by concern: frame.cpp (layout, create, close, the
// destination through the shared choice), sheet.cpp (loading the month into the matrix, the
// entries and their checks, adjusting), comparisons.cpp (last year's targets and sales and this
// month's sales beside each store), saving.cpp (saving and its conflicts), unit.cpp (factory and
// module variables). The constructor builds every control first; then wire_handlers()
// (wiring.cpp) binds each event below to its handler.
//
//   control           event    handler                  file
//   rdbFilialTodos    click    rdbFilialTodosClick      frame.cpp
//   rdbFilialLista    click    rdbFilialListaClick      frame.cpp
//   rdbLojaTodos      click    rdbLojaTodosClick        frame.cpp
//   rdbLojaLista      click    rdbLojaListaClick        frame.cpp
//   btpFilialDestino  click    btpFilialDestinoClick    frame.cpp
//   btpLojaDestino    click    btpLojaDestinoClick      frame.cpp
//   grbFilial         exit     Vd_CdFilialDestino(true) frame.cpp
//   depMes            exit     depMesExit               sheet.cpp
//   chkSemanas        click    chkSemanasClick          sheet.cpp
//   chkComparativos   click    chkComparativosClick     comparisons.cpp
//   btnAjustaPerc     click    btnAjustaPercClick       sheet.cpp
//   btnAjustaTotal    click    btnAjustaTotalClick      sheet.cpp
//   mtxPlanilha       refused  mtxPlanilhaRefused       sheet.cpp
//   sbtGravaPlanilha         click    sbtGravaPlanilhaClick           saving.cpp
//   mnuGravaPlanilha         click    sbtGravaPlanilhaClick           saving.cpp
// The base form (objv/host/base_forms.hpp) runs sbtConfirmaClick (sheet.cpp: load the month) for
// sbtConfirma and its menu item, and FormCreate and FormClose (frame.cpp) on create and close.
#pragma once

#include "objv/host/host.hpp"
#include "objv/screens/destination_choice.hpp"
#include "objv/screens/openers.hpp"
#include "objv/toolkit/matrix.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TfrmPlanilhaObjtVenda : public objv::host::TfrmRotiGeral {
public:
    TfrmPlanilhaObjtVenda();
    ~TfrmPlanilhaObjtVenda() override;

    // Month and closed days; weekly subtotals.
    objv::tk::GroupBox* grbMes = nullptr;
    objv::host::TDateEditPlus* depMes = nullptr;
    objv::tk::Edit* edtFechados = nullptr;
    objv::tk::Label* lblFeriados = nullptr;
    objv::tk::CheckBox* chkSemanas = nullptr;
    objv::tk::CheckBox* chkComparativos = nullptr;

    // The sheet and its adjustment.
    objv::tk::Matrix* mtxPlanilha = nullptr;
    objv::tk::Edit* edtAjuste = nullptr;
    objv::tk::Button* btnAjustaPerc = nullptr;
    objv::tk::Button* btnAjustaTotal = nullptr;
    objv::tk::Label* lblSituacao = nullptr;

    // Saving.
    objv::host::TButtonFlat* sbtGravaPlanilha = nullptr;
    objv::tk::MenuItem* mnuGravaPlanilha = nullptr;

private:
    friend struct ScreenTestAccess;

    void build_frame();   // frame.cpp
    void build_sheet();   // sheet.cpp
    void build_saving();  // saving.cpp
    void wire_handlers(); // wiring.cpp
    std::unique_ptr<DestinationChoice> destino_;

    void FormCreate() override;
    void FormClose() override;

    void rdbFilialTodosClick();
    void rdbFilialListaClick();
    void rdbLojaTodosClick();
    void rdbLojaListaClick();
    void btpFilialDestinoClick();
    void btpLojaDestinoClick();
    void depMesExit();
    void chkSemanasClick();
    void chkComparativosClick();
    void btnAjustaPercClick();
    void btnAjustaTotalClick();
    void mtxPlanilhaRefused(const std::string& why);
    void sbtConfirmaClick() override;
    void sbtGravaPlanilhaClick();

    void Vd_CdFilialDestino(bool flag);
    void Vd_CdLojaDestino(bool flag);
    void Vd_Mes(bool flag);
    void Vd_Fechados(bool flag);
    // The month's national holidays as its closed days (sheet.cpp).
    void PreencheFeriados();
    // The month of the chosen stores as the server holds it now (sheet.cpp).
    struct Loaded {
        std::vector<std::pair<std::string, std::string>> stores; // branch, store
        std::vector<std::string> titles;                         // "0001/12 Loja 12"
        std::vector<objv::tk::Cents> cells;                      // stores × days
    };
    Loaded read_month() const;
    // Shows the line under the sheet: stores, changed cells, the total.
    void ShowSituacao();
    // The comparisons beside each store's row, from what was read with the month and the
    // store's total as it stands now (comparisons.cpp).
    void ShowComparativos();
    struct Comparison {
        std::optional<double> targets_last_year, sales_last_year, sales_now;
    };
    std::vector<Comparison> comparisons_; // a store each, read when the comparisons are on
    bool showing_comparisons_ = false;    // ShowComparativos() is setting the side columns
    [[noreturn]] void abort_with(const char* key) const;

    // What the sheet shows: its stores and month, as loaded.
    std::vector<std::pair<std::string, std::string>> stores_;
    std::chrono::year_month_day month_{};
    objv::tk::Subscription matrix_sub_;
};

extern TfrmPlanilhaObjtVenda* frmPlanilhaObjtVenda;
extern bool boIdCriadoPlanilha;
extern std::string stFiliaisPlanilha;
extern std::string stLojasPlanilha;

// CriaPlanilhaObjtVenda() is declared in objv/screens/openers.hpp.

void Cli_vnd06805_Initialization();
void Cli_vnd06805_Finalization();
