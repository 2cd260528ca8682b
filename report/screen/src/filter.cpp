// The report's choices: the branch and one or all of its stores with their lookups, the period
// of months, the kind of report, and the checks of each.
#include "Cli_vnd06801.hpp"

#include "objv/host/screen_parts.hpp"

#include <chrono>

namespace tk = objv::tk;
namespace host = objv::host;

using objv::host::add_code_name_fields;
using objv::host::add_label;
using objv::host::add_lookup;
using objv::host::add_name_box;
using objv::host::add_radio;
using objv::host::first_row_text;

namespace {

constexpr int kEditHeight = 21;
// A report covers at most a year: more would be a stack of paper nobody reads.
constexpr int kMaxMonths = 12;

// Adds one end of the period. Both ends get their settings here, so that they behave alike. Only
// the month and the year of the value matter later: Vd_Periodo and scope read it through
// GetPrimDia and drop the day.
host::TDateEditPlus& add_month_editor(TfrmRelObjtVenda& f, const char* name, tk::Control* parent,
                                      tk::Bounds b, int tab_order) {
    auto& d = f.add<host::TDateEditPlus>(name, parent);
    d.set_bounds(b);
    d.set_tab_order(tab_order);
    d.set_color(tk::Color::InfoBk);
    d.ValidDateColor = tk::Color::Blue;
    d.EditStyle_ = host::EditStyle::UpDown;
    d.SetShowDia(false);
    // Sunday comes first and Saturday last, seven names in all.
    d.NomeSemana = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
    d.SaveTime = false;
    return d;
}

// Whole months from a to b: 0 for the same month, negative when b is earlier. November 2024 to
// February 2025 gives 3; a caller that counts both ends adds 1.
int months_between(std::chrono::year_month a, std::chrono::year_month b) {
    return (b - a).count();
}

} // namespace

// Queries and data sources come first because the lookup buttons take them, and each group box is
// built before its children. wire_handlers runs after this method, so set_checked here calls no
// click handler.
void TfrmRelObjtVenda::build_filter() {
    // Lookup queries: a null code lists every row, a code selects one.
    qryFilial = &add<host::TADOIBQuery>("qryFilial");
    // With a null parameter NVL gives back the row's own CDFILIAL, so the row is compared with
    // itself and passes; with a code, only rows of that code pass.
    qryFilial->SQL = "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDFILIAL = "
                     "NVL(:P_CDFILIAL,CDFILIAL) ORDER BY CDFILIAL";
    qryFilial->SQL_ORACLE = qryFilial->SQL;
    qryFilial->SQL_MSSQL = "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDFILIAL = "
                           "ISNULL(:P_CDFILIAL,CDFILIAL) ORDER BY CDFILIAL";
    // Here the parameter comes in as a row source, PARAM, and NVLSTR tests its column. The
    // parameter keeps one name in all the texts, so the handlers set it the same way for each.
    qryFilial->SQL_IB = "SELECT CDFILIAL, NMFILIAL FROM FILIAL,PARAM(:P_CDFILIAL) P_CDFILIAL "
                        "WHERE CDFILIAL = NVLSTR(P_CDFILIAL.PARAM,CDFILIAL) ORDER BY CDFILIAL";
    add_code_name_fields(*qryFilial, "CDFILIAL", 4, "NMFILIAL", 30);
    dtsFilial = &add_data_source("dtsFilial", &qryFilial->Query());

    qryLoja = &add<host::TADOIBQuery>("qryLoja");
    // The branch has no null fallback as the store has: a store is looked up only within a given
    // branch.
    qryLoja->SQL = "SELECT CDLOJA, NMLOJA FROM LOJA WHERE (CDFILIAL = :P_CDFILIAL) AND (CDLOJA = "
                   "NVL(:P_CDLOJA,CDLOJA)) ORDER BY CDLOJA";
    qryLoja->SQL_ORACLE = qryLoja->SQL;
    qryLoja->SQL_MSSQL = "SELECT CDLOJA, NMLOJA FROM LOJA WHERE (CDFILIAL = :P_CDFILIAL) AND "
                         "(CDLOJA = ISNULL(:P_CDLOJA,CDLOJA)) ORDER BY CDLOJA";
    qryLoja->SQL_IB = "SELECT CDLOJA, NMLOJA FROM LOJA,PARAM(:P_CDLOJA) P_CDLOJA WHERE (CDFILIAL "
                      "= :P_CDFILIAL) AND (CDLOJA = NVLSTR(P_CDLOJA.PARAM,CDLOJA)) ORDER BY CDLOJA";
    add_code_name_fields(*qryLoja, "CDLOJA", 10, "NMLOJA", 50);
    dtsLoja = &add_data_source("dtsLoja", &qryLoja->Query());

    lblFilial = &add_label(*this, "lblFilial", grbDadosRel, {10, 24, 27, 13}, "Filial");
    medFilial = &add<tk::MaskedEdit>("medFilial", grbDadosRel);
    medFilial->set_bounds({60, 20, 41, kEditHeight});
    medFilial->set_mask(">aaaa;0; ");
    // Vd_CdFilial passes the same length, 4, to Ajusta; the two have to change together.
    medFilial->set_max_length(4);
    medFilial->set_color(tk::Color::InfoBk);
    medFilial->set_tab_order(0);
    btpFilial = &add_lookup(*this, "btpFilial", grbDadosRel, {104, 20, 21, 21}, "Filial", dtsFilial,
                            medFilial);
    edtFilial = &add_name_box(*this, "edtFilial", grbDadosRel, {128, 20, 270, kEditHeight});

    grbLoja = &add<tk::GroupBox>("grbLoja", grbDadosRel);
    grbLoja->set_caption("Loja");
    grbLoja->set_bounds({8, 48, 390, 70});
    // Tab orders start again at 0 inside each group box. Within grbDadosRel the branch is 0, the
    // store 1, the period 2 and the kind of report 3.
    grbLoja->set_tab_order(1);
    rdbLojaUma = &add_radio(*this, "rdbLojaUma", grbLoja, {10, 20, 80, 17}, "Uma loja", 0);
    medLoja = &add<tk::Edit>("medLoja", grbLoja);
    medLoja->set_bounds({100, 18, 70, kEditHeight});
    medLoja->set_max_length(10);
    medLoja->set_color(tk::Color::InfoBk);
    medLoja->set_tab_order(1);
    btpLoja = &add_lookup(*this, "btpLoja", grbLoja, {173, 18, 21, 21}, "Loja", dtsLoja, medLoja);
    btpLoja->EmptyError = "Não há loja cadastrada.";
    edtLoja = &add_name_box(*this, "edtLoja", grbLoja, {197, 18, 185, kEditHeight});
    rdbLojaTodas = &add_radio(*this, "rdbLojaTodas", grbLoja, {10, 45, 200, 17},
                              "Todas as lojas da filial", 2);
    // The checks and the report ask only this button: unchecked means all stores of the branch.
    rdbLojaUma->set_checked(true);

    grbPeriodo = &add<tk::GroupBox>("grbPeriodo", grbDadosRel);
    grbPeriodo->set_caption("Período (mês/ano)");
    grbPeriodo->set_bounds({8, 122, 390, 50});
    grbPeriodo->set_tab_order(2);
    add_label(*this, "lblMesInicial", grbPeriodo, {10, 22, 14, 13}, "de");
    depMesInicial = &add_month_editor(*this, "depMesInicial", grbPeriodo, {30, 18, 90, 21}, 0);
    add_label(*this, "lblMesFinal", grbPeriodo, {140, 22, 18, 13}, "até");
    depMesFinal = &add_month_editor(*this, "depMesFinal", grbPeriodo, {165, 18, 90, 21}, 1);

    grbTipo = &add<tk::GroupBox>("grbTipo", grbDadosRel);
    grbTipo->set_caption("Relatório");
    grbTipo->set_bounds({8, 176, 390, 95});
    grbTipo->set_tab_order(3);
    rdbDiario = &add_radio(*this, "rdbDiario", grbTipo, {10, 20, 200, 17}, "Diário", 0);
    rdbProdutos = &add_radio(*this, "rdbProdutos", grbTipo, {10, 44, 200, 17}, "Produtos", 1);
    rdbResumo = &add_radio(*this, "rdbResumo", grbTipo, {10, 68, 200, 17}, "Resumo por loja", 2);
    rdbDiario->set_checked(true);
}

// Lookups.

void TfrmRelObjtVenda::btpFilialBeforePesq() {
    // Vd_CdFilial leaves this same query open on a single code, so it is closed and its parameter
    // cleared before the lookup lists the branches.
    qryFilial->Close();
    qryFilial->ParamByName("P_CDFILIAL").Clear();
    qryFilial->Open();
}

// Copies the chosen row into the fields. The code goes first: medFilialChange empties the name
// box, so a name written before the code could be lost.
void TfrmRelObjtVenda::btpFilialAfterPesq() {
    auto& row = qryFilial->Query();
    medFilial->set_text(row.field("CDFILIAL").as_string());
    edtFilial->set_text(row.field("NMFILIAL").as_string());
}

void TfrmRelObjtVenda::btpLojaBeforePesq() {
    qryLoja->Close();
    // The list follows the branch now in the field, read at each search, not the one of an earlier
    // search.
    qryLoja->ParamByName("P_CDFILIAL") = medFilial->text();
    qryLoja->ParamByName("P_CDLOJA").Clear();
    qryLoja->Open();
}

// Code before name, for the same reason as with the branch: medLojaChange empties the name.
void TfrmRelObjtVenda::btpLojaAfterPesq() {
    auto& row = qryLoja->Query();
    medLoja->set_text(row.field("CDLOJA").as_string());
    edtLoja->set_text(row.field("NMLOJA").as_string());
}

// Change rules.

void TfrmRelObjtVenda::medFilialChange() {
    // A store code has meaning only within its branch, so both go when the branch changes. The
    // store's name is left to medLojaChange.
    edtFilial->clear();
    medLoja->clear();
}

// The name belongs to the old code; Vd_CdLoja or the lookup writes the new one.
void TfrmRelObjtVenda::medLojaChange() {
    edtLoja->clear();
}

// Opens the field and the lookup that rdbLojaTodasClick closed. The store code cleared there does
// not come back.
void TfrmRelObjtVenda::rdbLojaUmaClick() {
    medLoja->set_enabled(true);
    btpLoja->set_enabled(true);
}

void TfrmRelObjtVenda::rdbLojaTodasClick() {
    // Every store of the branch: the single store's code would only mislead.
    medLoja->clear();
    medLoja->set_enabled(false);
    btpLoja->set_enabled(false);
}

// Unlike the store, the branch may not be left empty: the check reports it and puts the focus
// back.
void TfrmRelObjtVenda::medFilialExit() {
    Vd_CdFilial(true);
}

void TfrmRelObjtVenda::medLojaExit() {
    // An empty store passes here; generating asks for it.
    Vd_CdLoja(false);
}

// The checks.

void TfrmRelObjtVenda::Vd_CdFilial(bool flag) {
    // With flag set an empty code is an error; without it an empty code passes and no query runs.
    // Emptiness is taken before Ajusta rewrites the text, so the tests below go by what was
    // entered.
    const bool empty = host::EmptyString(medFilial->text());
    medFilial->set_text(host::Ajusta(medFilial->text(), 4));
    try {
        if (flag && empty)
            abort_with("INFO_COD_FILIAL");
        if (!empty) {
            qryFilial->Close();
            qryFilial->ParamByName("P_CDFILIAL") = medFilial->text();
            qryFilial->Open();
            // Written before the test for rows, so the name box is renewed for an unknown code
            // too.
            edtFilial->set_text(first_row_text(*qryFilial, "NMFILIAL"));
            if (qryFilial->IsEmpty())
                abort_with("COD_NAO_CAD_FILIAL");
        }
    } catch (...) {
        // Reached by the messages above and by a failing query alike: the focus goes to the field
        // at fault, and the error travels on so that the caller stops.
        set_focus(*medFilial);
        throw;
    }
}

// Checks the single store and fills in its name. With all stores chosen there is no code to check,
// so it returns even when flag is set.
void TfrmRelObjtVenda::Vd_CdLoja(bool flag) {
    if (!rdbLojaUma->checked())
        return;
    const bool empty = host::EmptyString(medLoja->text());
    try {
        if (flag && empty)
            abort_with("INFO_COD_LOJA");
        if (!empty) {
            qryLoja->Close();
            // Both keys are needed: a code that exists only in another branch finds no row here
            // and counts as not registered.
            qryLoja->ParamByName("P_CDFILIAL") = medFilial->text();
            qryLoja->ParamByName("P_CDLOJA") = medLoja->text();
            qryLoja->Open();
            edtLoja->set_text(first_row_text(*qryLoja, "NMLOJA"));
            if (qryLoja->IsEmpty())
                abort_with("COD_NAO_CAD_LOJA");
        }
    } catch (...) {
        set_focus(*medLoja);
        throw;
    }
}

// Checks each month by itself, then the two together. With flag set an empty month is an error;
// otherwise it passes, and the joint checks are skipped.
void TfrmRelObjtVenda::Vd_Periodo(bool flag) {
    auto check_month = [&](host::TDateEditPlus& d, const char* empty_key) {
        try {
            if (host::EmptyString(d.text())) {
                if (flag)
                    abort_with(empty_key);
                // Leaves only the lambda: the other month is still checked.
                return;
            }
            if (!d.IsDateValid())
                abort_with("PER_INV");
        } catch (...) {
            set_focus(d);
            throw;
        }
    };
    check_month(*depMesInicial, "PER_INI_VAZIO");
    check_month(*depMesFinal, "PER_FIN_VAZIO");
    const auto first = depMesInicial->GetPrimDia();
    const auto last = depMesFinal->GetPrimDia();
    // Order and length can be judged only with both ends present.
    if (!first || !last)
        return;
    const auto a = std::chrono::year_month(first->year(), first->month());
    const auto b = std::chrono::year_month(last->year(), last->month());
    try {
        // Order is tested before length, so the month count below is never negative.
        if (b < a)
            abort_with("PER_INVERTIDO");
        // Both ends count: January to December of one year is 11 + 1 = 12 and passes, while
        // January to the next January is 13 and is refused.
        if (months_between(a, b) + 1 > kMaxMonths)
            abort_with("PER_LONGO");
    } catch (...) {
        // Both joint errors send the user to the final month, whichever end is wrong.
        set_focus(*depMesFinal);
        throw;
    }
}
