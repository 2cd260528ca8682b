// Unit Cli_vnd06806: its module variables, the batch list's factory and the unit's start-up and
// shut-down steps.
#include "Cli_vnd06806.hpp"

[[gnu::visibility("hidden")]] TfrmLoteObjtVenda* frmLoteObjtVenda = nullptr;
[[gnu::visibility("hidden")]] bool boIdCriadoLote = false;

void CriaLoteObjtVenda() {
    {
        objv::tk::BusyCursor busy;
        if (!boIdCriadoLote) {
            // Set only once the screen exists, so that a failed creation is tried again.
            frmLoteObjtVenda = &objv::host::create_screen<TfrmLoteObjtVenda>();
            boIdCriadoLote = true;
        }
    }
    frmLoteObjtVenda->set_window_state(objv::tk::WindowState::Normal);
    frmLoteObjtVenda->show();
}

void Cli_vnd06806_Initialization() {
    boIdCriadoLote = false;
}

void Cli_vnd06806_Finalization() {}
