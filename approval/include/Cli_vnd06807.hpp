// Unit Cli_vnd06807: the approval screen TfrmAprovObjtVenda (screen VND06807, "Aprovação de
// Objetivos") and its module variables.
//
// Lists the twelve months of a year of one branch with their status ("Em elaboração" or
// "Aprovado"), who approved each and when, and whether an original plan is kept; approves the
// selected month after a question (and asks "Substituir o plano original?" when one is kept), or
// reopens it with the reason typed, after a question. Below, the branch's history of approvals
// and reopenings with their reasons. The server decides who may approve. Sources by concern:
// frame.cpp (layout, create, activate, close, the lists), approve.cpp (approving and reopening),
// unit.cpp (factory and module variables). The constructor builds every control first; then
// wire_handlers() (wiring.cpp) binds each event below to its handler, all in one place.
//
//   control           event   handler               file
//   edtFilial         exit    CarregaMeses          frame.cpp
//   edtAno            exit    CarregaMeses          frame.cpp
//   mnuAtualizar      click   CarregaMeses          frame.cpp
//   mnuReabrir        click   mnuReabrirClick       approve.cpp
// The base form (objv/host/base_forms.hpp) runs sbtConfirmaClick (approve.cpp, approving) for
// sbtConfirma and its menu item, and FormCreate, FormActivate and FormClose (frame.cpp) on
// create, activate and close.
#pragma once

#include "objv/host/host.hpp"
#include "objv/screens/openers.hpp"

#include <string>

class TfrmAprovObjtVenda : public objv::host::TfrmRotiGeral {
public:
    TfrmAprovObjtVenda();
    ~TfrmAprovObjtVenda() override;

    // The branch (the shell's current one at first) and the year listed.
    objv::tk::Edit* edtFilial = nullptr;
    objv::tk::Edit* edtAno = nullptr;
    // The months of the year, one row each (getAprovacoes merged into the twelve).
    objv::tk::RecordSet* cdsMeses = nullptr;
    objv::tk::DataSource* dtsMeses = nullptr;
    objv::tk::Grid* dbgMeses = nullptr;
    // The reason of a reopening.
    objv::tk::Edit* edtMotivo = nullptr;
    // The branch's approvals and reopenings, oldest first (getHistAprovacao).
    objv::tk::RecordSet* cdsHistorico = nullptr;
    objv::tk::DataSource* dtsHistorico = nullptr;
    objv::tk::Grid* dbgHistorico = nullptr;

    // The routine menu's "Reabrir Mês" and "Atualizar".
    objv::tk::MenuItem* mnuReabrir = nullptr;
    objv::tk::MenuItem* mnuAtualizar = nullptr;

private:
    friend struct ScreenTestAccess;

    void build_frame();   // frame.cpp
    void wire_handlers(); // wiring.cpp

    void FormCreate() override;
    void FormActivate() override;
    void FormClose() override;

    void sbtConfirmaClick() override;
    void mnuReabrirClick();

    // Both lists from the server for the branch and year typed, on the same month as before
    // (frame.cpp).
    void CarregaMeses();
    // The selected month's first day as "YYYY-MM-DD" and as "MM/YYYY"; aborts without one.
    std::string selected_month() const;
    std::string selected_month_text() const;
    [[noreturn]] void abort_with(const char* key) const;
};

extern TfrmAprovObjtVenda* frmAprovObjtVenda;
extern bool boIdCriadoAprov;

// CriaAprovObjtVenda() is declared in objv/screens/openers.hpp.

void Cli_vnd06807_Initialization();
void Cli_vnd06807_Finalization();
