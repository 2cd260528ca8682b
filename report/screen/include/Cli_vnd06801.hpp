// Unit Cli_vnd06801: the report screen TfrmRelObjtVenda (screen VND06801) and its module
// variables.
//
// For a branch, one store or all its stores, and a month or a range of months, the screen writes
// one of three reports as a PDF into the shell's report folder and has the shell show it:
// "Diário" (a page per store and month), "Produtos" (the month's product targets) and
// "Resumo por loja" (every store's totals; for one store, its totals per weekday). Sources by
// concern: frame.cpp (layout, messages, create, activate, close), filter.cpp (branch, store,
// period and their checks), generate.cpp (reading the targets and writing the report).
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

    // Frame (frame.cpp).
    void FormCreate() override;
    void FormActivate() override;
    void FormClose() override;
    void netObjVendaBeforeConnect(objv::host::TNetConnection& sender);

    // Filter (filter.cpp).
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
    void Vd_CdFilial(bool flag);
    void Vd_CdLoja(bool flag);
    void Vd_Periodo(bool flag);

    // Generating (generate.cpp).
    void sbtConfirmaClick() override;
    // The kind chosen in grbTipo.
    objv::report::Kind TipoRelatorio() const;
    // The report of the filter's choices as the server gives the targets (checks run first).
    objv::report::Report MontaRelatorio();

private:
    void build_frame();  // frame.cpp
    void build_filter(); // filter.cpp
    void apply_branch_lock();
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
