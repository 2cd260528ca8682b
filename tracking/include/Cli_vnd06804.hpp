// Unit Cli_vnd06804: the tracking screen TfrmAcompObjtVenda (screen VND06804, "Acompanhamento de
// Objetivos de Venda") and its module variables.
//
// How the chosen stores stand in a month up to a day: one row per store (branch, store, name,
// target of the month, target up to the day, actual up to the day, attainment, projection,
// projected attainment, needed per day and the colour band of the attainment), worst attainment
// first as the server orders them, and below them the totals per branch and for the chain. The
// figures come from objv/wire/attainment.hpp, the server's for the stores and measure_totals()
// for the totals. Sources by concern: frame.cpp (layout, create, close, the destination through
// the shared choice), rows.cpp (reading the rows and making the totals), unit.cpp (factory and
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
// The base form (objv/host/base_forms.hpp) runs sbtConfirmaClick (rows.cpp: read the rows) for
// sbtConfirma and its menu item, and FormCreate and FormClose (frame.cpp) on create and close.
#pragma once

#include "objv/host/host.hpp"
#include "objv/screens/destination_choice.hpp"
#include "objv/screens/openers.hpp"

#include <memory>
#include <string>

class TfrmAcompObjtVenda : public objv::host::TfrmRotiGeral {
public:
    TfrmAcompObjtVenda();
    ~TfrmAcompObjtVenda() override;

    // The month and the last day counted ("Até o dia", yesterday at first).
    objv::tk::GroupBox* grbPeriodo = nullptr;
    objv::host::TDateEditPlus* depMes = nullptr;
    objv::host::TDateEditPlus* depAteDia = nullptr;

    // One row per store, worst attainment first (getAcompObjVenda).
    objv::tk::RecordSet* cdsAcomp = nullptr;
    objv::tk::DataSource* dtsAcomp = nullptr;
    objv::tk::Grid* dbgAcomp = nullptr;
    // The totals of each branch, then the chain's.
    objv::tk::RecordSet* cdsTotais = nullptr;
    objv::tk::DataSource* dtsTotais = nullptr;
    objv::tk::Grid* dbgTotais = nullptr;

private:
    friend struct ScreenTestAccess;

    void build_frame();   // frame.cpp
    void build_rows();    // rows.cpp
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
    void sbtConfirmaClick() override;

    void Vd_CdFilialDestino(bool flag);
    void Vd_CdLojaDestino(bool flag);
    void Vd_Periodo();
    [[noreturn]] void abort_with(const char* key) const;
};

extern TfrmAcompObjtVenda* frmAcompObjtVenda;
extern bool boIdCriadoAcomp;
extern std::string stFiliaisAcomp;
extern std::string stLojasAcomp;

// CriaAcompObjtVenda() is declared in objv/screens/openers.hpp.

void Cli_vnd06804_Initialization();
void Cli_vnd06804_Finalization();
