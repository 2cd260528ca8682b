// Unit Cli_vnd06806: the batch list TfrmLoteObjtVenda (screen VND06806, "Lotes") and its module
// variables.
//
// Lists the recent batches of the application server — transfers, plans and imports — with who
// ran each, when, what it wrote to and how many rows, and undoes the selected one after a
// question whose default is "Não", whichever screen ran it and whether or not that screen is
// still open. Sources by concern: frame.cpp (layout, create, activate, close, the list),
// undo.cpp (undoing the selected batch), unit.cpp (factory and module variables). The
// constructor builds every control first; then wire_handlers() (wiring.cpp) binds each event
// below to its handler, all in one place.
//
//   control           event   handler               file
//   mnuAtualizar      click   mnuAtualizarClick     frame.cpp
// The base form (objv/host/base_forms.hpp) runs sbtConfirmaClick (undo.cpp) for sbtConfirma and
// its menu item, and FormCreate, FormActivate and FormClose (frame.cpp) on create, activate and
// close.
#pragma once

#include "objv/host/host.hpp"
#include "objv/screens/openers.hpp"

#include <string>

class TfrmLoteObjtVenda : public objv::host::TfrmRotiGeral {
public:
    TfrmLoteObjtVenda();
    ~TfrmLoteObjtVenda() override;

    // The list: one row per batch, newest first (getLotes).
    objv::tk::RecordSet* cdsLotes = nullptr;
    objv::tk::DataSource* dtsLotes = nullptr;
    objv::tk::Grid* dbgLotes = nullptr;

    // The routine menu's "Atualizar" (the list again from the server).
    objv::tk::MenuItem* mnuAtualizar = nullptr;

private:
    friend struct ScreenTestAccess;

    void build_frame();   // frame.cpp
    void wire_handlers(); // wiring.cpp

    void FormCreate() override;
    void FormActivate() override;
    void FormClose() override;

    void mnuAtualizarClick();
    void sbtConfirmaClick() override;

    // The list from the server, on the row of `keep` when it is still there (frame.cpp).
    void CarregaLotes(const std::string& keep = {});
    [[noreturn]] void abort_with(const char* key) const;
};

extern TfrmLoteObjtVenda* frmLoteObjtVenda;
extern bool boIdCriadoLote;

// CriaLoteObjtVenda() is declared in objv/screens/openers.hpp.

void Cli_vnd06806_Initialization();
void Cli_vnd06806_Finalization();
