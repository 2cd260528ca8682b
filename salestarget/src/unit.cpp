// Unit Cli_vnd06800: its module variables, the screen's factory and the unit's start-up and
// shut-down steps.
#include "Cli_vnd06800.hpp"

#include "objv/host/module_loader.hpp"

extern "C" {
OBJV_MODULE_EXPORT TfrmObjtVenda* frmObjtVenda = nullptr;
OBJV_MODULE_EXPORT bool boIdCriado = false;
OBJV_MODULE_EXPORT std::uint16_t wdDiaSugerido = 0;
OBJV_MODULE_EXPORT std::string stCDFILISUBGR;
}

void CriaObjtVenda() {
    {
        // The busy cursor comes back to the previous one also when creating the screen fails.
        objv::tk::BusyCursor busy;
        if (!boIdCriado) {
            // The flag is set only once the screen exists: a failed creation leaves it false, so
            // that the next call tries again.
            frmObjtVenda = &objv::host::create_screen<TfrmObjtVenda>();
            boIdCriado = true;
        }
    }
    frmObjtVenda->set_window_state(objv::tk::WindowState::Normal);
    frmObjtVenda->show();
}

void Cli_vnd06800_Initialization() {
    boIdCriado = false;
}

void Cli_vnd06800_Finalization() {
    stCDFILISUBGR.clear();
    stCDFILISUBGR.shrink_to_fit();
}
