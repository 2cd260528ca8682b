// Unit Cli_vnd06801: the report screen TfrmRelObjtVenda (screen VND06801) and its module
// variables.
//
// For a branch, one store or all its stores, and a month or a range of months, the screen writes
// one of three reports as a PDF into the shell's report folder and has the shell show it:
// "Diário" (a page per store and month), "Produtos" (the month's product targets) and
// "Resumo por loja" (every store's totals; for one store, its totals per weekday). Sources by
// concern: frame.cpp (layout, messages, create, activate, close), filter.cpp (branch, store,
// period and their checks), generate.cpp (reading the targets and writing the report). The
// constructor builds every control first; then wire_handlers() (wiring.cpp) binds each event
// below to its handler, all in one place.
//
//   control       event           handler                   file
//   netObjVenda   before connect  netObjVendaBeforeConnect  frame.cpp
//   btpFilial     before search   btpFilialBeforePesq       filter.cpp
//   btpFilial     after search    btpFilialAfterPesq        filter.cpp
//   btpLoja       before search   btpLojaBeforePesq         filter.cpp
//   btpLoja       after search    btpLojaAfterPesq          filter.cpp
//   medFilial     change          medFilialChange           filter.cpp
//   medLoja       change          medLojaChange             filter.cpp
//   medFilial     exit            medFilialExit             filter.cpp
//   medLoja       exit            medLojaExit               filter.cpp
//   rdbLojaUma    click           rdbLojaUmaClick           filter.cpp
//   rdbLojaTodas  click           rdbLojaTodasClick         filter.cpp
// The base form (objv/host/base_forms.hpp) runs sbtConfirmaClick (generate.cpp) for sbtConfirma
// and its menu item, and FormCreate, FormActivate and FormClose (frame.cpp) on create, activate
// and close.
#pragma once

#include "objv/host/host.hpp"
#include "objv/report/builders.hpp"

#include <string>
#include <vector>

class TfrmRelObjtVenda : public objv::host::TfrmRotiGeral {
public:
    TfrmRelObjtVenda();
    ~TfrmRelObjtVenda() override;

    // Branch and store.
    objv::tk::Label* lblFilial = nullptr;
    objv::tk::MaskedEdit* medFilial = nullptr;
    objv::host::TBtnPesquisa* btpFilial = nullptr;
    objv::tk::Edit* edtFilial = nullptr;
    objv::tk::GroupBox* grbLoja = nullptr;
    objv::tk::RadioButton* rdbLojaUma = nullptr;
    objv::tk::RadioButton* rdbLojaTodas = nullptr;
    objv::tk::Edit* medLoja = nullptr;
    objv::host::TBtnPesquisa* btpLoja = nullptr;
    objv::tk::Edit* edtLoja = nullptr;
    // Period: a month or a range of months.
    objv::tk::GroupBox* grbPeriodo = nullptr;
    objv::host::TDateEditPlus* depMesInicial = nullptr;
    objv::host::TDateEditPlus* depMesFinal = nullptr;
    // The kind of report.
    objv::tk::GroupBox* grbTipo = nullptr;
    objv::tk::RadioButton* rdbDiario = nullptr;
    objv::tk::RadioButton* rdbProdutos = nullptr;
    objv::tk::RadioButton* rdbResumo = nullptr;

    objv::host::TADOIBQuery* qryFilial = nullptr;
    objv::host::TADOIBQuery* qryLoja = nullptr;
    objv::tk::DataSource* dtsFilial = nullptr;
    objv::tk::DataSource* dtsLoja = nullptr;
    objv::host::TNetConnection* netObjVenda = nullptr;

private:
    // Tests reach the handlers and checks through this (defined by a test program as it needs).
    friend struct ScreenTestAccess;

    // Each concern builds its own controls; then wire_handlers() binds every handler.
    void build_frame();   // frame.cpp
    void build_filter();  // filter.cpp
    void wire_handlers(); // wiring.cpp

    // Form (frame.cpp): create, activate, close; the base form calls them.
    void FormCreate() override;
    void FormActivate() override;
    void FormClose() override;

    // Handlers, in the order of the map at the top of this file.
    void netObjVendaBeforeConnect(objv::host::TNetConnection& sender);
    void btpFilialBeforePesq();
    void btpFilialAfterPesq();
    void btpLojaBeforePesq();
    void btpLojaAfterPesq();
    void medFilialChange();
    void medLojaChange();
    void medFilialExit();
    void medLojaExit();
    void rdbLojaUmaClick();
    void rdbLojaTodasClick();
    void sbtConfirmaClick() override;

    // Checks (filter.cpp): a failure shows its message by key, moves the focus and ends the
    // operation. `flag`: an empty entry is refused too.
    void Vd_CdFilial(bool flag);
    void Vd_CdLoja(bool flag);
    void Vd_Periodo(bool flag);
    // The kind chosen in grbTipo (generate.cpp).
    objv::report::Kind TipoRelatorio() const;
    // The report of the filter's choices as the server gives the targets (checks run first)
    // (generate.cpp).
    objv::report::Report MontaRelatorio();
    void apply_branch_lock();
    // The first activation starts from the sales-target screen's filter.
    void start_from_planner_filter();
    bool started_from_filter_ = false;
    // Shows the text stored under the key as an error and ends the operation (frame.cpp).
    [[noreturn]] void abort_with(const char* key) const;
    objv::wire::DataPacket call_server(const std::string& method,
                                       std::vector<objv::host::ServerArg> args);
    // The stores the report covers, with their names, in code order as numbers.
    std::vector<std::pair<std::string, std::string>> chosen_stores();
    objv::report::Scope scope() const;
};

// Module variables of the unit, exported undecorated by the module.
extern "C" {
extern TfrmRelObjtVenda* frmRelObjtVenda;
extern bool boIdCriadoRel;
}

void CriaRelObjtVenda();

void Cli_vnd06801_Initialization();
void Cli_vnd06801_Finalization();
