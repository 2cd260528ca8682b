// Unit Cli_vnd06802: its module variables, the transfer screen's factory and the unit's start-up
// and shut-down steps.
#include "Cli_vnd06802.hpp"

#include "objv/host/module_loader.hpp"

extern "C" {
OBJV_MODULE_EXPORT TfrmObjtVndAutomatico* frmObjtVndAutomatico = nullptr;
}
// The unit's own flags: kept out of the module's exported names, which the shell may look up.
[[gnu::visibility("hidden")]] bool boIdCriadoAutomatico = false;
[[gnu::visibility("hidden")]] bool boPrimeiraAtivacao = false;
std::string stFiliaisDestino;
std::string stLojasDestino;

void CriaObjtVndAutomatico() {
    {
        // The busy cursor comes back to the previous one also when creating the screen fails.
        objv::tk::BusyCursor busy;
        if (!boIdCriadoAutomatico) {
            // The flag is set only once the screen exists: a failed creation leaves it false, so
            // that the next call tries again.
            frmObjtVndAutomatico = &objv::host::create_screen<TfrmObjtVndAutomatico>();
            boIdCriadoAutomatico = true;
        }
    }
    frmObjtVndAutomatico->set_window_state(objv::tk::WindowState::Normal);
    frmObjtVndAutomatico->show();
}

void Cli_vnd06802_Initialization() {
    boIdCriadoAutomatico = false;
}

void Cli_vnd06802_Finalization() {
    stFiliaisDestino.clear();
    stFiliaisDestino.shrink_to_fit();
    stLojasDestino.clear();
    stLojasDestino.shrink_to_fit();
}
