// Unit Cli_vnd06803: its module variables, the planning screen's factory and the unit's start-up
// and shut-down steps.
#include "Cli_vnd06803.hpp"

[[gnu::visibility("hidden")]] TfrmPlanObjtVenda* frmPlanObjtVenda = nullptr;
[[gnu::visibility("hidden")]] bool boIdCriadoPlano = false;
std::string stFiliaisPlano;
std::string stLojasPlano;

void CriaPlanObjtVenda() {
    {
        objv::tk::BusyCursor busy;
        if (!boIdCriadoPlano) {
            // Set only once the screen exists, so that a failed creation is tried again.
            frmPlanObjtVenda = &objv::host::create_screen<TfrmPlanObjtVenda>();
            boIdCriadoPlano = true;
        }
    }
    frmPlanObjtVenda->set_window_state(objv::tk::WindowState::Normal);
    frmPlanObjtVenda->show();
}

void Cli_vnd06803_Initialization() {
    boIdCriadoPlano = false;
}

void Cli_vnd06803_Finalization() {
    stFiliaisPlano.clear();
    stFiliaisPlano.shrink_to_fit();
    stLojasPlano.clear();
    stLojasPlano.shrink_to_fit();
}
