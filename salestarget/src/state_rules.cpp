// What is enabled when: the record commands, navigator, tabs, filter, key columns and fields
// follow the state of the record set seen through dtsPadrao, so that one edit is open at a time.
#include "Cli_vnd06800.hpp"

#include "objv/host/sign_in.hpp"

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

// Column settings of a key column: writable (and, for the product column, with its search
// button) only while its own record set is inserting.
void set_key_column(tk::Grid& grid, const char* field, bool inserting, bool with_button) {
    const int index = host::IndiceCol(grid, field);
    if (index < 0)
        return; // the grid's columns are not built yet
    if (inserting) {
        if (with_button)
            grid.set_column_button_style(index, tk::ButtonStyle::Ellipsis);
        grid.set_column_read_only(index, false);
    } else {
        grid.set_column_button_style(index, tk::ButtonStyle::None);
        grid.set_column_read_only(index, true);
    }
}

} // namespace

void TfrmObjtVenda::dtsPadraoStateChange(tk::DataSource& /*source*/) {
    // The base form binds this while the screen is still being built; the rules need every part.
    if (!dbgProduto)
        return;

    const tk::DataSetState s = dtsPadrao->state();
    const bool browsing = s == tk::DataSetState::Browse;
    const bool editing = s == tk::DataSetState::Edit || s == tk::DataSetState::Insert;
    const bool inserting = s == tk::DataSetState::Insert;
    const tk::TabSheet* page = pgcPadrao->active_page();
    const tk::RecordSet* bound = dtsPadrao->record_set();
    const bool has_rows = bound && !bound->is_empty();

    // 1. The menu items are the source of the record commands' state. A signed-in reader is
    // offered no insert or delete, by command, navigator or grid, and neither is anyone on an
    // approved month, which offers no change either.
    const bool closed = host::signed_in_reader() || month_approved_;
    command_item(kIncluir).set_enabled(browsing && !closed);
    command_item(kAlterar).set_enabled(browsing && has_rows && bound != cdsObjtVenda &&
                                       !month_approved_);
    for (int i : {kExcluir, kVerificar, kLocalizar})
        command_item(i).set_enabled(browsing && has_rows && !(closed && i == kExcluir));
    for (tk::Grid* grid : {dbgPadrao, dbgProduto}) {
        grid->options().appending = !closed;
        grid->options().deleting = !closed;
    }
    command_item(kGravar).set_enabled(editing);
    command_item(kCancelar).set_enabled(editing);

    // 2. The buttons follow their items; editing a product target is never offered by button.
    for (int i = kIncluir; i <= kCancelar; ++i)
        command_button(i).set_enabled(command_item(i).enabled());
    if (page == tshProduto)
        command_button(kAlterar).set_enabled(false);

    // 3. The navigator moves through days only while nothing is being edited. On the tab
    // "Produto" the record commands edit product targets and the daily fields are read-only:
    // the navigator, which stays on the days, offers no editing of its own there.
    dbnPadrao->set_enabled(browsing);
    const bool daily_editing_offered = page != tshProduto;
    for (tk::NavButton b : {tk::NavButton::Insert, tk::NavButton::Delete, tk::NavButton::Edit,
                            tk::NavButton::Post, tk::NavButton::Cancel})
        dbnPadrao->set_button_offered(
            b, daily_editing_offered &&
                   !(closed && (b == tk::NavButton::Insert || b == tk::NavButton::Delete)));

    // 4. The tab being edited stays open, the other one closes.
    tshPadrao->set_enabled(!(editing && page == tshProduto));
    tshProduto->set_enabled(!(editing && page == tshPadrao));

    // 5. The filter cannot change under an open edit.
    panFiltro->set_enabled(!editing);

    // 6 and 7. Key columns by their own record sets' states, not by the one dtsPadrao shows.
    set_key_column(*dbgPadrao, "DIAVNDLOJ", cdsObjtVenda->state() == tk::DataSetState::Insert,
                   false);
    set_key_column(*dbgProduto, "CDPRODUTO",
                   cdsMETAVNDPRODLOJA->state() == tk::DataSetState::Insert, true);

    // 8. Values are typed only into new rows; existing rows are never changed through the grids.
    cdsObjtVenda->field("DIAVNDLOJ").set_read_only(!inserting);
    cdsObjtVenda->field("VRMETAVNDLOJ").set_read_only(!inserting);
    cdsMETAVNDPRODLOJA->field("CDPRODUTO").set_read_only(!inserting);
    cdsMETAVNDPRODLOJA->field("QTOBJPRODVENDA").set_read_only(!inserting);

    // 9. The filter's controls follow the panel (the name boxes stay display only).
    host::SetChildEnabled(*panFiltro, !editing);

    // 10. Last, so that re-enabling the filter never unlocks a locked branch field.
    if (!editing)
        apply_branch_lock();
}

void TfrmObjtVenda::apply_branch_lock() {
    medFilial->set_enabled(!host::ModuFili());
    btpFilial->set_enabled(medFilial->enabled());
}
