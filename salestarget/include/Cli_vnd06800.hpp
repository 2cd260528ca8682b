// Unit Cli_vnd06800: the sales-target maintenance screen TfrmObjtVenda (screen VND06800) and its
// module variables.
//
// The screen keeps, for one branch, one of its stores and a month, one sales value per day (tab
// "Geral") and quantity targets per product for the month (tab "Produto"). Its sources are split
// by concern: frame.cpp (layout, create, activate, close, print, transfer), filter.cpp (branch,
// store and month), daily_rules.cpp and daily_saving.cpp (the daily targets), product_tab.cpp
// and product_entry.cpp (the product targets), state_rules.cpp (what is enabled when),
// history.cpp (the month's audit trail). An approved month is shown as such beside the filter and
// offers no command that writes (filter.cpp, state_rules.cpp). The constructor builds every control
// first; then wire_handlers() (wiring.cpp) binds each event below to its handler, all in one place.
//
//   control             event           handler                         file
//   netObjVenda         before connect  netObjVendaBeforeConnect        frame.cpp
//   sbtAutomatico       click           sbtAutomaticoClick              frame.cpp
//   mnuTransferencia    click           mnuTransferenciaClick           frame.cpp
//   sbtPlanejamento     click           sbtPlanejamentoClick            frame.cpp
//   mnuPlanejamento     click           sbtPlanejamentoClick            frame.cpp
//   sbtPlanilha         click           sbtPlanilhaClick                frame.cpp
//   mnuPlanilha         click           sbtPlanilhaClick                frame.cpp
//   sbtAcompanhamento   click           sbtAcompanhamentoClick          frame.cpp
//   mnuAcompanhamento   click           sbtAcompanhamentoClick          frame.cpp
//   mnuLotes            click           mnuLotesClick                   frame.cpp
//   mnuAprovacao        click           mnuAprovacaoClick               frame.cpp
//   mnuHistorico        click           mnuHistoricoClick               history.cpp
//   panFiltro           enter           panFiltroEnter                  filter.cpp
//   panFiltro           exit            panFiltroExit                   filter.cpp
//   medFilial           change          medFilialChange                 filter.cpp
//   medFilial           exit            medFilialExit                   filter.cpp
//   medLoja             change          medLojaChange                   filter.cpp
//   medLoja             exit            medLojaExit                     filter.cpp
//   btpFilial           before search   btpFilialBeforePesq             filter.cpp
//   btpFilial           after search    btpFilialAfterPesq              filter.cpp
//   btpLoja             before search   btpLojaBeforePesq               filter.cpp
//   btpLoja             after search    btpLojaAfterPesq                filter.cpp
//   depData             change          depDataChange                   filter.cpp
//   dtsFilial           state change    dtsFilialStateChange            filter.cpp
//   dbgPadrao           column exit     dbgPadraoColExit                daily_rules.cpp
//   cdsObjtVenda        new record      cdsObjtVendaNewRecord           daily_rules.cpp
//   cdsObjtVenda        before post     cdsObjtVendaBeforePost          daily_rules.cpp
//   cdsObjtVenda        after post      cdsObjtVendaAfterPost           daily_saving.cpp
//   cdsObjtVenda        after delete    cdsObjtVendaAfterPost           daily_saving.cpp
//   cdsObjtVenda        after cancel    cdsObjtVendaAfterCancel         daily_saving.cpp
//   cdsObjtVenda        after scroll    cdsObjtVendaAfterScroll         product_tab.cpp
//   pgcPadrao           enter           pgcPadraoEnter                  product_tab.cpp
//   pgcPadrao           change          pgcPadraoChange                 product_tab.cpp
//   dbgProduto          column exit     dbgProdutoColExit               product_tab.cpp
//   dbgProduto          key press       dbgProdutoKeyPress              product_tab.cpp
//   dbgProduto          edit button     dbgProdutoEditButtonClick       product_entry.cpp
//   cdsMETAVNDPRODLOJA  before insert   cdsMETAVNDPRODLOJABeforeInsert  product_tab.cpp
//   cdsMETAVNDPRODLOJA  after insert    cdsMETAVNDPRODLOJAAfterInsert   product_tab.cpp
//   cdsMETAVNDPRODLOJA  after cancel    cdsMETAVNDPRODLOJAAfterCancel   product_tab.cpp
//   cdsMETAVNDPRODLOJA  before post     cdsMETAVNDPRODLOJABeforePost    product_entry.cpp
//   cdsMETAVNDPRODLOJA  after post      cdsMETAVNDPRODLOJAAfterPost     product_entry.cpp
//   cdsMETAVNDPRODLOJA  after delete    cdsMETAVNDPRODLOJAAfterDelete   product_entry.cpp
// The base form (objv/host/base_forms.hpp) binds its own controls to the handlers this screen
// overrides: dbgPadrao's key press (dbgPadraoKeyPress, daily_rules.cpp), sbtVerificar and
// sbtCancelar (sbtVerificarClick, sbtCancelarClick, daily_saving.cpp), sbtImprimir
// (sbtImprimirClick, frame.cpp) and dtsPadrao's state change (dtsPadraoStateChange,
// state_rules.cpp); create, activate and close run FormCreate, FormActivate and FormClose
// (frame.cpp).
#pragma once

#include "objv/host/host.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TfrmObjtVenda : public objv::host::TfrmPadraoGrid {
public:
    TfrmObjtVenda();
    ~TfrmObjtVenda() override;

    // Toolbar and menu additions.
    objv::host::TButtonFlat* sbtAutomatico = nullptr;
    objv::tk::MenuItem* N1 = nullptr;
    objv::tk::MenuItem* mnuTransferencia = nullptr;
    objv::host::TButtonFlat* sbtPlanejamento = nullptr;
    objv::host::TButtonFlat* sbtPlanilha = nullptr;
    objv::host::TButtonFlat* sbtAcompanhamento = nullptr; // the tracking screen (tracking/)
    objv::tk::MenuItem* N2 = nullptr;                     // separates the planning entry
    objv::tk::MenuItem* mnuPlanejamento = nullptr;
    objv::tk::MenuItem* mnuPlanilha = nullptr;
    objv::tk::MenuItem* mnuAcompanhamento = nullptr;
    objv::tk::MenuItem* mnuLotes = nullptr;     // the batch list (batches/)
    objv::tk::MenuItem* mnuHistorico = nullptr; // the audit trail of the loaded month
    objv::tk::MenuItem* mnuAprovacao = nullptr; // the approval of months (approval/)

    // Filter panel.
    objv::tk::Panel* panFiltro = nullptr;
    objv::tk::Label* lblFilial = nullptr;
    objv::tk::MaskedEdit* medFilial = nullptr;
    objv::host::TBtnPesquisa* btpFilial = nullptr;
    objv::tk::Edit* edtFilial = nullptr;
    objv::tk::Label* lblLoja = nullptr;
    objv::tk::Edit* medLoja = nullptr;
    objv::host::TBtnPesquisa* btpLoja = nullptr;
    objv::tk::Edit* edtLoja = nullptr;
    objv::tk::Label* lblData = nullptr;
    objv::host::TDateEditPlus* depData = nullptr;
    // The loaded month's status beside the filter: "Aprovado" or "Em elaboração" (empty while
    // no month is loaded).
    objv::tk::Label* lblSituacao = nullptr;

    // Product tab.
    objv::tk::TabSheet* tshProduto = nullptr;
    objv::tk::Panel* panProduto = nullptr;
    objv::tk::Panel* scbProduto = nullptr;
    objv::tk::Grid* dbgProduto = nullptr;

    // Record sets, queries, data sources, connection.
    objv::tk::RecordSet* cdsObjtVenda = nullptr;
    objv::tk::RecordSet* cdsSugereDia = nullptr;
    objv::tk::RecordSet* cdsConfereDia = nullptr;
    objv::tk::RecordSet* cdsMETAVNDPRODLOJA = nullptr;
    objv::tk::RecordSet* cdsProduto = nullptr;
    objv::tk::RecordSet* cdsRestProd = nullptr;
    objv::host::TADOIBQuery* qryFilial = nullptr;
    objv::host::TADOIBQuery* qryLoja = nullptr;
    objv::host::TADOIBQuery* qryTestaNivel = nullptr;
    objv::host::TADOIBQuery* qryNivelMax = nullptr;
    objv::tk::DataSource* dtsObjtVenda = nullptr;
    objv::tk::DataSource* dtsMETAVNDPRODLOJA = nullptr;
    objv::tk::DataSource* dtsPRODUTO = nullptr;
    objv::tk::DataSource* dtsFilial = nullptr;
    objv::tk::DataSource* dtsLoja = nullptr;
    objv::host::TNetConnection* netObjVenda = nullptr;

private:
    // Tests reach the handlers and checks through this (defined by a test program as it needs).
    friend struct ScreenTestAccess;

    // Each concern builds its own controls; then wire_handlers() binds every handler.
    void build_frame();       // frame.cpp
    void build_filter();      // filter.cpp
    void build_daily();       // daily_rules.cpp
    void build_product_tab(); // product_tab.cpp
    void wire_handlers();     // wiring.cpp

    // Form (frame.cpp): create, activate, close; the base form calls them.
    void FormCreate() override;
    void FormActivate() override;
    void FormClose() override;
    // Handlers, in the order of the map at the top of this file.
    void netObjVendaBeforeConnect(objv::host::TNetConnection& sender);
    void sbtImprimirClick() override;
    void sbtAutomaticoClick();
    void mnuTransferenciaClick();
    void sbtPlanejamentoClick();
    void sbtPlanilhaClick();
    void sbtAcompanhamentoClick();
    void mnuLotesClick();
    void mnuAprovacaoClick();
    void mnuHistoricoClick();
    void panFiltroEnter();
    void panFiltroExit();
    void medFilialChange();
    void medFilialExit();
    void medLojaChange();
    void medLojaExit();
    void btpFilialBeforePesq();
    void btpFilialAfterPesq();
    void btpLojaBeforePesq();
    void btpLojaAfterPesq();
    void dtsFilialStateChange();
    void depDataChange();
    void cdsObjtVendaNewRecord();
    void cdsObjtVendaBeforePost();
    void cdsObjtVendaAfterPost();
    void cdsObjtVendaAfterCancel();
    void dbgPadraoColExit();
    void dbgPadraoKeyPress(objv::tk::Grid& grid, char32_t& key) override;
    void sbtVerificarClick() override;
    void sbtCancelarClick() override;
    void cdsObjtVendaAfterScroll();
    void pgcPadraoEnter();
    void pgcPadraoChange();
    void cdsMETAVNDPRODLOJABeforeInsert();
    void cdsMETAVNDPRODLOJAAfterInsert();
    void cdsMETAVNDPRODLOJABeforePost();
    void cdsMETAVNDPRODLOJAAfterPost();
    void cdsMETAVNDPRODLOJAAfterDelete();
    void cdsMETAVNDPRODLOJAAfterCancel();
    void dbgProdutoColExit();
    void dbgProdutoEditButtonClick();
    void dbgProdutoKeyPress(objv::tk::Grid& grid, char32_t& key);
    void dtsPadraoStateChange(objv::tk::DataSource& source) override;

    // Checks (filter.cpp, daily_rules.cpp, product_entry.cpp): a failure shows its message by
    // key, moves the focus and ends the operation. `flag`: an empty entry is refused too.
    void Vd_CdFilial(bool flag);
    void Vd_CdLoja(bool flag);
    void Vd_MesAno(bool flag);
    void Vd_Dia(bool flag);
    void Vd_ObjtVenda(bool flag);
    void Vd_CdProdutoFilial(bool flag);
    void Vd_ObjtVendaQtd(bool flag);
    // The day after the last one the server lists for the month, into wdDiaSugerido
    // (filter.cpp).
    void SugereDia();
    // Branch field and its lookup button enabled exactly when the shell works for many branches
    // (state_rules.cpp).
    void apply_branch_lock();

    // The month range of the month editor; raises a clear error without a valid month.
    objv::wire::Date first_day() const;
    objv::wire::Date last_day() const;
    // A date of the month editor's year and month and the given day number.
    objv::wire::Date month_date(int day) const;

    // One call on the application server's object of netObjVenda; the data packet of the
    // result, or the server's failure raised (frame.cpp).
    objv::wire::DataPacket call_server(const std::string& method,
                                       std::vector<objv::host::ServerArg> args);
    // The filter's branch and store texts and the month's first and last day, the arguments
    // of the month's loads (filter.cpp).
    std::vector<objv::host::ServerArg> month_args() const;
    // getObjVenda for the filter's month into cdsObjtVenda, without a wait animation of its own
    // (filter.cpp).
    void load_daily_targets();
    // Closes both record sets: nothing can be written or deleted until the panel is left again
    // and a month is loaded (filter.cpp).
    void close_loaded_month();
    // Closes the loaded month when the filter's texts no longer name it (filter.cpp).
    void filter_changed();

    // The branch, store and month texts the grids were loaded for; empty while none is loaded.
    struct LoadedFilter {
        std::string branch, store, month;
        bool operator==(const LoadedFilter&) const = default;
    };
    std::optional<LoadedFilter> loaded_for_;
    // The loaded month is approved: the server refuses every write to it, so the record commands
    // that write stay closed (state_rules.cpp).
    bool month_approved_ = false;
    LoadedFilter filter_texts() const;
};

// Module variables of the unit (exported undecorated by the module).
extern "C" {
extern TfrmObjtVenda* frmObjtVenda;
extern bool boIdCriado;
extern std::uint16_t wdDiaSugerido;
extern std::string stCDFILISUBGR;
}

// Creates the screen once and shows it (or brings the open one forward).
void CriaObjtVenda();

// The unit's start-up and shut-down steps.
void Cli_vnd06800_Initialization();
void Cli_vnd06800_Finalization();
