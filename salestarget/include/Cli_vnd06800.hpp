// Unit Cli_vnd06800: the sales-target maintenance screen TfrmObjtVenda (screen VND06800) and its
// module variables.
//
// The screen keeps, for one branch, one of its stores and a month, one sales value per day (tab
// "Geral") and quantity targets per product for the month (tab "Produto"). Its sources are split
// by concern: frame.cpp (layout, create, activate, close, print, transfer), filter.cpp (branch,
// store and month), daily_rules.cpp and daily_saving.cpp (the daily targets), product_tab.cpp
// and product_entry.cpp (the product targets), state_rules.cpp (what is enabled when).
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
    objv::tk::MenuItem* N2 = nullptr; // separates the planning entry
    objv::tk::MenuItem* mnuPlanejamento = nullptr;
    objv::tk::MenuItem* mnuHistorico = nullptr; // the audit trail of the loaded month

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

    // Frame (frame.cpp).
    void FormCreate() override;
    void FormActivate() override;
    void FormClose() override;
    void netObjVendaBeforeConnect(objv::host::TNetConnection& sender);
    void sbtImprimirClick() override;
    void sbtAutomaticoClick();
    void mnuTransferenciaClick();
    void sbtPlanejamentoClick(); // also the menu item
    // History (history.cpp).
    void mnuHistoricoClick();

    // Filter panel (filter.cpp).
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
    void Vd_CdFilial(bool flag);
    void Vd_CdLoja(bool flag);
    void Vd_MesAno(bool flag);
    void SugereDia();

    // Daily targets (daily_rules.cpp, daily_saving.cpp).
    void cdsObjtVendaNewRecord();
    void cdsObjtVendaBeforePost();
    void cdsObjtVendaAfterPost();
    void cdsObjtVendaAfterCancel();
    void dbgPadraoColExit();
    void dbgPadraoKeyPress(objv::tk::Grid& grid, char32_t& key) override;
    void Vd_Dia(bool flag);
    void Vd_ObjtVenda(bool flag);
    void sbtVerificarClick() override;
    void sbtCancelarClick() override;

    // Product targets (product_tab.cpp, product_entry.cpp).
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
    void Vd_CdProdutoFilial(bool flag);
    void Vd_ObjtVendaQtd(bool flag);

    // State rules (state_rules.cpp).
    void dtsPadraoStateChange(objv::tk::DataSource& source) override;
    // Branch field and its lookup button enabled exactly when the shell works for many branches.
    void apply_branch_lock();

private:
    // Each concern builds its own controls and binds its own handlers.
    void build_frame();       // frame.cpp
    void build_filter();      // filter.cpp
    void build_daily();       // daily_rules.cpp
    void build_product_tab(); // product_tab.cpp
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
