// Unit Cli_vnd06804: its module variables, the tracking screen's factory and the unit's start-up
// and shut-down steps.
#include "Cli_vnd06804.hpp"

[[gnu::visibility("hidden")]] TfrmAcompObjtVenda* frmAcompObjtVenda = nullptr;
[[gnu::visibility("hidden")]] bool boIdCriadoAcomp = false;
std::string stFiliaisAcomp;
std::string stLojasAcomp;

void CriaAcompObjtVenda() {
    {
        objv::tk::BusyCursor busy;
        if (!boIdCriadoAcomp) {
            // Set only once the screen exists, so that a failed creation is tried again.
            frmAcompObjtVenda = &objv::host::create_screen<TfrmAcompObjtVenda>();
            boIdCriadoAcomp = true;
        }
    }
    frmAcompObjtVenda->set_window_state(objv::tk::WindowState::Normal);
    frmAcompObjtVenda->show();
}

void Cli_vnd06804_Initialization() {
    boIdCriadoAcomp = false;
}

void Cli_vnd06804_Finalization() {
    stFiliaisAcomp.clear();
    stFiliaisAcomp.shrink_to_fit();
    stLojasAcomp.clear();
    stLojasAcomp.shrink_to_fit();
}
