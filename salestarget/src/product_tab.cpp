// The product targets tab: its layout, loading the month's product list, entering the page
// control, switching tabs, starting and cancelling a product row, and the grid's column rules.
#include "Cli_vnd06800.hpp"

namespace tk = objv::tk;
namespace host = objv::host;

void TfrmObjtVenda::build_product_tab() {
    tshProduto = &add<tk::TabSheet>("tshProduto", pgcPadrao);
    tshProduto->set_caption("Produto");

    panProduto = &add<tk::Panel>("panProduto", tshProduto);
    panProduto->set_align(tk::Align::Client);
    scbProduto = &add<tk::Panel>("scbProduto", panProduto, tk::ControlKind::ScrollBox);
    scbProduto->set_align(tk::Align::Client);

    dbgProduto = &add<tk::Grid>("dbgProduto", scbProduto);
    dbgProduto->set_align(tk::Align::Client);
    dbgProduto->set_color(tk::Color::InfoBk);
    dbgProduto->set_data_source(dtsMETAVNDPRODLOJA);
    dbgProduto->options() = tk::GridOptions{.editing = true,
                                            .titles = true,
                                            .column_resize = true,
                                            .col_lines = true,
                                            .row_lines = true,
                                            .tabs = true,
                                            .always_show_selection = true,
                                            .confirm_delete = true,
                                            .cancel_on_exit = true,
                                            .indicator = false,
                                            .row_select = false};
    dbgProduto->add_column("CDPRODUTO", "Produto", 200);
    dbgProduto->add_column("QTOBJPRODVENDA", "Objetivo de Venda (Qtde)", 130);
    // A delete from the product grid asks the same question as one from the daily grid.
    dbgProduto->confirm_delete = dbgPadrao->confirm_delete;
}

void TfrmObjtVenda::cdsObjtVendaAfterScroll() {
    // The list belongs to the branch, store and month, not to the day: a new daily row (whose
    // keys are still empty) or an emptied daily set must not replace it by an empty one.
    if (cdsObjtVenda->state() == tk::DataSetState::Insert || cdsObjtVenda->recno() == 0)
        return;

    host::ShowAvi wait(1);
    cdsMETAVNDPRODLOJA->load(
        call_server("getMETAVNDPRODLOJA", {cdsObjtVenda->field("CDFILIAL").as_string(), first_day(),
                                           cdsObjtVenda->field("CDLOJA").as_string(), last_day()}));
    cdsMETAVNDPRODLOJA->field("CDPRODUTO").set_edit_mask(host::DBPict(0));
}

void TfrmObjtVenda::pgcPadraoEnter() {
    if (host::EmptyString(medFilial->text()))
        host::MensErro(msgPadrao->Msg("Filial_Inf"), true);
    // A daily row being inserted survives the move into the page control.
    if (cdsObjtVenda->active() && cdsObjtVenda->state() == tk::DataSetState::Insert)
        return;

    host::ShowAvi wait(1);
    // With rows, this load runs the load on scroll by itself (with its own wait animation).
    load_daily_targets();
    cdsMETAVNDPRODLOJA->load(call_server(
        "getMETAVNDPRODLOJA", {medFilial->text(), first_day(), medLoja->text(), last_day()}));
}

void TfrmObjtVenda::pgcPadraoChange() {
    dbtNome->set_data_source(dtsPadrao);
    // The navigator moves through the days on either tab.
    dbnPadrao->set_data_source(dtsObjtVenda);
    if (pgcPadrao->active_page() == tshPadrao)
        dtsPadrao->set_record_set(cdsObjtVenda);
    else if (pgcPadrao->active_page() == tshProduto)
        dtsPadrao->set_record_set(cdsMETAVNDPRODLOJA);
}

void TfrmObjtVenda::cdsMETAVNDPRODLOJABeforeInsert() {
    dbgProduto->focus_field("CDPRODUTO");
}

void TfrmObjtVenda::cdsMETAVNDPRODLOJAAfterInsert() {
    // Provisional keys; the post takes them from the filter again.
    cdsMETAVNDPRODLOJA->field("CDFILIAL")
        .set_as_string(cdsObjtVenda->field("CDFILIAL").as_string());
    cdsMETAVNDPRODLOJA->field("DTMETAVNDLOJ").set_as_date(first_day());
    cdsMETAVNDPRODLOJA->field("CDLOJA").set_as_string(cdsObjtVenda->field("CDLOJA").as_string());
}

void TfrmObjtVenda::cdsMETAVNDPRODLOJAAfterCancel() {
    // Also when dtsPadrao shows the daily set at that moment, so that nothing stays closed.
    dtsPadraoStateChange(*dtsPadrao);
}

void TfrmObjtVenda::dbgProdutoColExit() {
    const auto state = cdsMETAVNDPRODLOJA->state();
    if (state != tk::DataSetState::Edit && state != tk::DataSetState::Insert)
        return;
    if (dbgProduto->selected_index() == host::IndiceCol(*dbgProduto, "CDPRODUTO"))
        Vd_CdProdutoFilial(false);
}

void TfrmObjtVenda::dbgProdutoKeyPress(tk::Grid& grid, char32_t& key) {
    if (grid.selected_index() != host::IndiceCol(grid, "QTOBJPRODVENDA"))
        return;
    // A quantity is a whole number: digits and the keys that edit or leave the cell.
    const bool control = key == 8 || key == 9 || key == 13;
    const bool digit = key >= U'0' && key <= U'9';
    if (!control && !digit)
        key = 0;
}
