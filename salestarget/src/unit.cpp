// Unit Cli_vnd06800: its module variables, the screen's factory and the unit's start-up and
// shut-down steps.
#include "Cli_vnd06800.hpp"

#include "objv/host/module_loader.hpp"
#include "objv/host/planner_filter.hpp"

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
    // The filter of the open screen, for the screens that start from it.
    objv::host::set_planner_filter_source([] {
        objv::host::PlannerFilter f;
        if (!boIdCriado || !frmObjtVenda)
            return f;
        f.branch = frmObjtVenda->medFilial->text();
        f.branch_name = frmObjtVenda->edtFilial->text();
        f.store = frmObjtVenda->medLoja->text();
        f.store_name = frmObjtVenda->edtLoja->text();
        f.month = frmObjtVenda->depData->GetPrimDia();
        return f;
    });
}

void Cli_vnd06800_Finalization() {
    objv::host::set_planner_filter_source({});
    stCDFILISUBGR.clear();
    stCDFILISUBGR.shrink_to_fit();
}
