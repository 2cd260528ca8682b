// The destination of a transfer: all branches or a list of them, all their stores or a list of
// stores, held in the selection texts stFiliaisDestino and stLojasDestino, and the checks of
// that choice.
#include "Cli_vnd06802.hpp"

#include "objv/host/screen_parts.hpp"

namespace tk = objv::tk;
namespace host = objv::host;
using objv::wire::FieldType;

using objv::host::add_radio;

namespace {

tk::GroupBox& add_choice_group(TfrmObjtVndAutomatico& f, const char* name, tk::Control* parent,
                               tk::Bounds b, const char* caption, int tab_order) {
    auto& g = f.add<tk::GroupBox>(name, parent);
    g.set_caption(caption);
    g.set_bounds(b);
    g.set_tab_order(tab_order);
    return g;
}

host::TBtnPesquisa& add_list_button(TfrmObjtVndAutomatico& f, const char* name, tk::Control* parent,
                                    tk::Bounds b) {
    auto& btn = f.add<host::TBtnPesquisa>(name, parent);
    btn.set_bounds(b);
    btn.set_hint("Pesquisar");
    btn.set_enabled(false);
    return btn;
}

host::Param& param(host::TADOIBQuery& q, const char* name) {
    return q.GetIBParams().ParamByName(name);
}

// The branch parameters of the store query, from the branch selection: every branch for "T",
// else the chosen ones.
void set_branch_params(host::TADOIBQuery& q) {
    if (stFiliaisDestino == "T") {
        param(q, "P_CDFILIAL").Clear();
        param(q, "P_TCDFILIAL") = "T";
    } else {
        param(q, "P_CDFILIAL") = stFiliaisDestino;
        param(q, "P_TCDFILIAL").Clear();
    }
}

// The stores of the chosen branches, every one of them.
void open_stores_of_chosen_branches(host::TADOIBQuery& q) {
    q.Close();
    set_branch_params(q);
    param(q, "P_CODIGO").Clear();
    param(q, "P_TCODIGO") = "T";
    q.Open();
}

} // namespace

void TfrmObjtVndAutomatico::build_destination() {
    qryFilialDestino = &add<host::TADOIBQuery>("qryFilialDestino");
    qryFilialDestino->SQL = "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE "
                            "(INSTR(:P_CDFILIAL,CDFILIAL) > 0 OR :P_TCDFILIAL = 'T') "
                            "ORDER BY CDFILIAL";
    qryFilialDestino->SQL_ORACLE = qryFilialDestino->SQL;
    qryFilialDestino->SQL_MSSQL = "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE "
                                  "(CHARINDEX(CDFILIAL,:P_CDFILIAL) > 0 OR :P_TCDFILIAL = 'T') "
                                  "ORDER BY CDFILIAL";
    qryFilialDestino->SQL_IB = "SELECT CDFILIAL, NMFILIAL FROM FILIAL, PARAM(:P_CDFILIAL) "
                               "P_CDFILIAL WHERE (INSTR(P_CDFILIAL.PARAM,CDFILIAL) > 0 OR "
                               ":P_TCDFILIAL = 'T') ORDER BY CDFILIAL";
    auto& branches = qryFilialDestino->Query();
    branches.add_field("CDFILIAL", FieldType::String, 4).set_display_label("Código");
    branches.add_field("NMFILIAL", FieldType::String, 30).set_display_label("Nome");
    dtsFilialDestino = &add_data_source("dtsFilialDestino", &branches);

    qryLojaDestino = &add<host::TADOIBQuery>("qryLojaDestino");
    qryLojaDestino->SQL =
        "SELECT CDFILIAL||CDLOJA AS CODIGO, CDFILIAL, CDLOJA, NMLOJA FROM LOJA WHERE "
        "(INSTR(:P_CDFILIAL,CDFILIAL) > 0 OR :P_TCDFILIAL = 'T') AND "
        "(INSTR(:P_CODIGO,CDFILIAL||CDLOJA) > 0 OR :P_TCODIGO = 'T') ORDER BY CDFILIAL,CDLOJA";
    qryLojaDestino->SQL_ORACLE = qryLojaDestino->SQL;
    qryLojaDestino->SQL_MSSQL =
        "SELECT CDFILIAL + CDLOJA AS CODIGO, CDFILIAL, CDLOJA, NMLOJA FROM LOJA WHERE "
        "(CHARINDEX(CDFILIAL,:P_CDFILIAL) > 0 OR :P_TCDFILIAL = 'T') AND "
        "(CHARINDEX(CDFILIAL + CDLOJA,:P_CODIGO) > 0 OR :P_TCODIGO = 'T') "
        "ORDER BY CDFILIAL,CDLOJA";
    qryLojaDestino->SQL_IB =
        "SELECT CDFILIAL||CDLOJA AS CODIGO, CDFILIAL, CDLOJA, NMLOJA FROM LOJA,"
        "PARAM(:P_CDFILIAL) P_CDFILIAL, PARAM(:P_CODIGO) P_CODIGO WHERE "
        "(INSTR(P_CDFILIAL.PARAM,CDFILIAL) > 0 OR :P_TCDFILIAL = 'T') AND "
        "(INSTR(P_CODIGO.PARAM,CDFILIAL||CDLOJA) > 0 OR :P_TCODIGO = 'T') "
        "ORDER BY CDFILIAL,CDLOJA";
    auto& stores = qryLojaDestino->Query();
    auto& key = stores.add_field("CODIGO", FieldType::String, 14);
    key.set_read_only(true);
    key.set_visible(false);
    stores.add_field("CDFILIAL", FieldType::String, 4).set_display_label("Filial");
    stores.add_field("CDLOJA", FieldType::String, 10).set_display_label("Código");
    stores.add_field("NMLOJA", FieldType::String, 50).set_display_label("Nome");
    dtsLojaDestino = &add_data_source("dtsLojaDestino", &stores);

    grbDestino = &add<tk::GroupBox>("grbDestino", grbDadosRel);
    grbDestino->set_caption("Destino");
    grbDestino->set_bold(true);
    grbDestino->set_bounds({8, 126, 415, 162});
    grbDestino->set_tab_order(1);

    grbFilial = &add_choice_group(*this, "grbFilial", grbDestino, {8, 16, 196, 74}, "Filial", 0);
    rdbFilialTodos = &add_radio(*this, "rdbFilialTodos", grbFilial, {10, 20, 60, 17}, "Todas", 0);
    rdbFilialLista = &add_radio(*this, "rdbFilialLista", grbFilial, {10, 46, 60, 17}, "Lista", 1);
    btpFilialDestino = &add_list_button(*this, "btpFilialDestino", grbFilial, {76, 44, 21, 21});

    grbLoja = &add_choice_group(*this, "grbLoja", grbDestino, {210, 16, 196, 74}, "Loja", 1);
    rdbLojaTodos = &add_radio(*this, "rdbLojaTodos", grbLoja, {10, 20, 60, 17}, "Todos", 0);
    rdbLojaLista = &add_radio(*this, "rdbLojaLista", grbLoja, {10, 46, 60, 17}, "Lista", 1);
    btpLojaDestino = &add_list_button(*this, "btpLojaDestino", grbLoja, {76, 44, 21, 21});

    // The form's own starting choice, set before the handlers are bound: the selection texts
    // get their values on the first activation.
    rdbFilialTodos->set_checked(true);
    rdbLojaTodos->set_checked(true);

    rdbFilialTodos->on_click = [this](tk::RadioButton&) { rdbFilialTodosClick(); };
    rdbFilialLista->on_click = [this](tk::RadioButton&) { rdbFilialListaClick(); };
    rdbLojaTodos->on_click = [this](tk::RadioButton&) { rdbLojaTodosClick(); };
    rdbLojaLista->on_click = [this](tk::RadioButton&) { rdbLojaListaClick(); };
    // The list buttons open a multiple choice instead of the button's own lookup.
    btpFilialDestino->OnClick = [this](host::TBtnPesquisa&) { btpFilialDestinoClick(); };
    btpLojaDestino->OnClick = [this](host::TBtnPesquisa&) { btpLojaDestinoClick(); };
    grbFilial->on_exit = [this](tk::Control&) { grbFilialExit(); };
    grbLoja->on_exit = [this](tk::Control&) { grbLojaExit(); };
}

// Selection rules: they run only when a radio button becomes selected, so a list always starts
// empty and is lost when "all" is selected in between.

void TfrmObjtVndAutomatico::rdbFilialTodosClick() {
    btpFilialDestino->set_enabled(false);
    stFiliaisDestino = "T";
}

void TfrmObjtVndAutomatico::rdbFilialListaClick() {
    btpFilialDestino->set_enabled(true);
    stFiliaisDestino.clear();
}

void TfrmObjtVndAutomatico::rdbLojaTodosClick() {
    btpLojaDestino->set_enabled(false);
    stLojasDestino = "T";
}

void TfrmObjtVndAutomatico::rdbLojaListaClick() {
    btpLojaDestino->set_enabled(true);
    stLojasDestino.clear();
}

// The two lists.

void TfrmObjtVndAutomatico::btpFilialDestinoClick() {
    qryFilialDestino->Close();
    param(*qryFilialDestino, "P_CDFILIAL").Clear();
    param(*qryFilialDestino, "P_TCDFILIAL") = "T";
    qryFilialDestino->Open();
    if (qryFilialDestino->IsEmpty()) {
        set_focus(*rdbFilialLista);
        abort_with("Filial_vazia");
    }
    host::PesquisaLista(*dtsFilialDestino, "CDFILIAL", msgPadrao->Msg("FILIAL"), stFiliaisDestino,
                        false);
}

void TfrmObjtVndAutomatico::btpLojaDestinoClick() {
    open_stores_of_chosen_branches(*qryLojaDestino);
    if (qryLojaDestino->IsEmpty()) {
        set_focus(*rdbLojaLista);
        abort_with("COD_NAO_CAD_LOJA");
    }
    host::PesquisaLista(*dtsLojaDestino, "CODIGO", msgPadrao->Msg("Loja"), stLojasDestino, false);
}

// Group exits: the store choice is verified only when the transfer is confirmed.

void TfrmObjtVndAutomatico::grbFilialExit() {
    Vd_CdFilialDestino(true);
}

void TfrmObjtVndAutomatico::grbLojaExit() {}

// The checks.

void TfrmObjtVndAutomatico::Vd_CdFilialDestino(bool flag) {
    // The only failure moves the focus itself, before its message.
    if (rdbFilialLista->checked() && stFiliaisDestino.empty() && flag) {
        set_focus(*rdbFilialLista);
        abort_with("Filial_vazia");
    }
}

void TfrmObjtVndAutomatico::Vd_CdLojaDestino(bool flag) {
    if (rdbLojaLista->checked()) {
        if (stLojasDestino.empty() && flag) {
            set_focus(*rdbLojaLista);
            abort_with("Loja_vazia");
        }
        return;
    }
    // "Todos": the chosen branches must have a store. A failure of the query or of the check
    // puts the focus on "Lista" of the stores; moving the focus there does not select it.
    try {
        open_stores_of_chosen_branches(*qryLojaDestino);
        if (qryLojaDestino->IsEmpty())
            abort_with("COD_NAO_CAD_LOJA");
    } catch (...) {
        set_focus(*rdbLojaLista);
        throw;
    }
}
