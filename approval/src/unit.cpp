// Unit Cli_vnd06807: its module variables, the approval screen's factory and the unit's start-up
// and shut-down steps.
#include "Cli_vnd06807.hpp"

[[gnu::visibility("hidden")]] TfrmAprovObjtVenda* frmAprovObjtVenda = nullptr;
[[gnu::visibility("hidden")]] bool boIdCriadoAprov = false;

void CriaAprovObjtVenda() {
    {
        objv::tk::BusyCursor busy;
        if (!boIdCriadoAprov) {
            // Set only once the screen exists, so that a failed creation is tried again.
            frmAprovObjtVenda = &objv::host::create_screen<TfrmAprovObjtVenda>();
            boIdCriadoAprov = true;
        }
    }
    frmAprovObjtVenda->set_window_state(objv::tk::WindowState::Normal);
    frmAprovObjtVenda->show();
}

void Cli_vnd06807_Initialization() {
    boIdCriadoAprov = false;
}

void Cli_vnd06807_Finalization() {}
