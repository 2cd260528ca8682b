// Unit Cli_vnd06805: its module variables, the sheet screen's factory and the unit's start-up and
// shut-down steps.
#include "Cli_vnd06805.hpp"

[[gnu::visibility("hidden")]] TfrmPlanilhaObjtVenda* frmPlanilhaObjtVenda = nullptr;
[[gnu::visibility("hidden")]] bool boIdCriadoPlanilha = false;
std::string stFiliaisPlanilha;
std::string stLojasPlanilha;

void CriaPlanilhaObjtVenda() {
    {
        objv::tk::BusyCursor busy;
        if (!boIdCriadoPlanilha) {
            // Set only once the screen exists, so that a failed creation is tried again.
            frmPlanilhaObjtVenda = &objv::host::create_screen<TfrmPlanilhaObjtVenda>();
            boIdCriadoPlanilha = true;
        }
    }
    frmPlanilhaObjtVenda->set_window_state(objv::tk::WindowState::Normal);
    frmPlanilhaObjtVenda->show();
}

void Cli_vnd06805_Initialization() {
    boIdCriadoPlanilha = false;
}

void Cli_vnd06805_Finalization() {
    stFiliaisPlanilha.clear();
    stFiliaisPlanilha.shrink_to_fit();
    stLojasPlanilha.clear();
    stLojasPlanilha.shrink_to_fit();
}
