// Unit Cli_vnd06801: its module variables, the report screen's factory and the unit's start-up
// and shut-down steps.
#include "Cli_vnd06801.hpp"

#include "Pkg_vnd06801.hpp"

extern "C" {
OBJV_MODULE_EXPORT TfrmRelObjtVenda* frmRelObjtVenda = nullptr;
OBJV_MODULE_EXPORT bool boIdCriadoRel = false;
}

void CriaRelObjtVenda() {
    {
        // The busy cursor comes back to the previous one also when creating the screen fails.
        objv::tk::BusyCursor busy;
        if (!boIdCriadoRel) {
            // Set only once the screen exists: a failed creation leaves it false, so that the
            // next call tries again.
            frmRelObjtVenda = &objv::host::create_screen<TfrmRelObjtVenda>();
            boIdCriadoRel = true;
        }
    }
    frmRelObjtVenda->set_window_state(objv::tk::WindowState::Normal);
    frmRelObjtVenda->show();
}

void Cli_vnd06801_Initialization() {
    boIdCriadoRel = false;
}

void Cli_vnd06801_Finalization() {
    // The unit keeps no module-level texts; the screen, if still open, goes with the forms.
    frmRelObjtVenda = nullptr;
}
