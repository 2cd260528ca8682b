// The month in the sheet: the entries (month, closed days, weekly subtotals) and their checks,
// loading the chosen stores' month into the matrix, and adjusting a selection.
#include "Cli_vnd06805.hpp"

#include "objv/host/module_server.hpp"
#include "objv/host/screen_parts.hpp"
#include "objv/forecast/holidays.hpp"
#include "objv/screens/plan_text.hpp"
#include "objv/wire/cents.hpp"
#include "objv/wire/number_text.hpp"

#include <fmt/format.h>

#include <map>

namespace tk = objv::tk;
namespace host = objv::host;
using namespace std::chrono;

namespace {

constexpr int kLoadingAnimation = 1;
// Sunday comes first to match weekday::c_encoding(), which runs from 0 for Sunday to 6 for
// Saturday; sbtConfirmaClick() indexes the array with it.
constexpr const char* kWeekdays[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};

// Only the year and month count, so leap years come out right: 29 for February 2028.
unsigned days_in(year_month_day first) {
    return static_cast<unsigned>(
        year_month_day_last{first.year(), month_day_last{first.month()}}.day());
}

} // namespace

void TfrmPlanilhaObjtVenda::build_sheet() {
    grbMes = &host::add_group(*this, "grbMes", grbDadosRel, {430, 8, 400, 100}, "Mês", 1);
    depMes = &add<host::TDateEditPlus>("depMes", grbMes);
    depMes->set_bounds({10, 20, 90, 21});
    depMes->set_tab_order(0);
    depMes->SetShowDia(false);
    depMes->set_color(tk::Color::InfoBk);
    host::add_label(*this, "lblFechados", grbMes, {110, 5, 200, 13}, "Dias fechados");
    edtFechados = &add<tk::Edit>("edtFechados", grbMes);
    edtFechados->set_bounds({110, 20, 280, 21});
    edtFechados->set_tab_order(1);
    // All 31 days written as 1;2;...;31 take 83 characters, so a list without repeats, blanks or
    // leading zeros fits.
    edtFechados->set_max_length(90);
    lblFeriados = &add<tk::Label>("lblFeriados", grbMes);
    lblFeriados->set_bounds({10, 46, 380, 13});
    chkSemanas = &add<tk::CheckBox>("chkSemanas", grbMes);
    chkSemanas->set_caption("Subtotais por semana");
    chkSemanas->set_bounds({10, 70, 180, 17});
    chkSemanas->set_tab_order(2);
    chkComparativos = &add<tk::CheckBox>("chkComparativos", grbMes);
    chkComparativos->set_caption("Comparativos");
    chkComparativos->set_bounds({200, 70, 180, 17});
    chkComparativos->set_tab_order(3);

    mtxPlanilha = &add<tk::Matrix>("mtxPlanilha", grbDadosRel);
    mtxPlanilha->set_bounds({8, 114, 822, 370});
    mtxPlanilha->set_tab_order(2);
    mtxPlanilha->set_anchors(tk::AnchorLeft | tk::AnchorTop | tk::AnchorRight | tk::AnchorBottom);

    host::add_label(*this, "lblAjuste", grbDadosRel, {8, 490, 200, 13}, "Ajustar seleção");
    edtAjuste = &add<tk::Edit>("edtAjuste", grbDadosRel);
    edtAjuste->set_bounds({8, 505, 110, 21});
    edtAjuste->set_tab_order(3);
    btnAjustaPerc = &add<tk::Button>("btnAjustaPerc", grbDadosRel);
    btnAjustaPerc->set_caption("Ajustar seleção em %");
    btnAjustaPerc->set_bounds({124, 503, 150, 25});
    btnAjustaPerc->set_tab_order(4);
    btnAjustaTotal = &add<tk::Button>("btnAjustaTotal", grbDadosRel);
    btnAjustaTotal->set_caption("Distribuir total na seleção");
    btnAjustaTotal->set_bounds({280, 503, 170, 25});
    btnAjustaTotal->set_tab_order(5);
    lblSituacao = &add<tk::Label>("lblSituacao", grbDadosRel);
    lblSituacao->set_bounds({460, 508, 370, 13});

    // Under the sheet, which grows with the window, the adjustment stays at the bottom.
    for (tk::Control* c : std::initializer_list<tk::Control*>{
             find("lblAjuste"), edtAjuste, btnAjustaPerc, btnAjustaTotal, lblSituacao})
        if (c)
            c->set_anchors(tk::AnchorLeft | tk::AnchorBottom);

    // Keeps the line under the sheet current for typing, pasting and adjusting alike, so the
    // handlers need not refresh it. The subscription is held in a member because the lambda uses
    // this screen.
    matrix_sub_ = mtxPlanilha->observe([this](tk::Control&, tk::Prop p) {
        if (p == tk::Prop::Custom || p == tk::Prop::Columns)
            ShowSituacao();
        // The growth follows the totals as they are typed; a change of the side columns
        // themselves is no change of a total.
        if (p == tk::Prop::Custom && !showing_comparisons_)
            ShowComparativos();
    });
}

// Leaving the field empty is allowed here; sbtConfirmaClick() is where a month becomes required.
void TfrmPlanilhaObjtVenda::depMesExit() {
    Vd_Mes(false);
    PreencheFeriados();
}

void TfrmPlanilhaObjtVenda::PreencheFeriados() {
    // Without a month the holiday label is cleared, but the closed days already in the entry stay.
    const auto first = depMes->GetPrimDia();
    if (!first) {
        lblFeriados->set_caption("");
        return;
    }
    // Builds two texts in one pass: holidays on the 2nd and 15th give "2;15" for the entry, in the
    // form Vd_Fechados() checks, and "Feriados: 02 ..., 15 ..." for the label.
    std::string days, names;
    for (const auto& h :
         objv::forecast::national_holidays(year_month{first->year(), first->month()})) {
        const unsigned d = static_cast<unsigned>(h.date.day());
        days += (days.empty() ? "" : ";") + std::to_string(d);
        names += fmt::format("{}{:02} {}", names.empty() ? "Feriados: " : ", ", d, h.name);
    }
    // Replaces the whole entry, so extra closed days have to be typed after the month is chosen.
    edtFechados->set_text(days);
    lblFeriados->set_caption(names.empty() ? "Sem feriados nacionais no mês." : names);
}

// The date's own check runs in both cases; the flag only adds that a month must be present. The
// focus moves first because abort_with() does not return.
void TfrmPlanilhaObjtVenda::Vd_Mes(bool flag) {
    depMes->CheckValidDate();
    if (flag && !depMes->GetDate()) {
        set_focus(*depMes);
        abort_with("Mes_Vazio");
    }
}

void TfrmPlanilhaObjtVenda::Vd_Fechados(bool) {
    // The limit is the month's last day, 30 in April for instance, or 31 while no month is
    // entered.
    const auto last = depMes->GetUltDia();
    if (!objv::planning::parse_closed_days(edtFechados->text(),
                                           last ? static_cast<unsigned>(last->day()) : 31u)) {
        set_focus(*edtFechados);
        abort_with("Fechados_Inv");
    }
}

// Turns the server's rows, one per store and day, into one flat grid of stores by days, the stores
// in order of first appearance. A month must be present, since the date is read without a test.
// Saving calls it again after a conflict to get the values now stored.
TfrmPlanilhaObjtVenda::Loaded TfrmPlanilhaObjtVenda::read_month() const {
    const auto dest = destino_->args();
    const auto first = *depMes->GetPrimDia();
    const auto rows = host::checked_call(
        host::module_server(), "getPlanilhaObjVenda",
        {dest.branch_list, dest.all_branches, dest.store_list, dest.all_stores, first});
    const unsigned n = days_in(first);
    Loaded out;
    std::map<std::pair<std::string, std::string>, std::size_t> row_of;
    for (const auto& r : rows.rows) {
        std::pair<std::string, std::string> key{std::get<std::string>(r[0]),
                                                std::get<std::string>(r[1])};
        // The index offered is the number of stores so far, and a new store extends titles, stores
        // and cells together, so one index serves all three.
        auto [it, added] = row_of.try_emplace(key, out.stores.size());
        if (added) {
            const auto* name = std::get_if<std::string>(&r[2]);
            out.titles.push_back(key.first + "/" + key.second + " " + (name ? *name : ""));
            out.stores.push_back(key);
            out.cells.resize(out.cells.size() + n);
        }
        const auto* date = std::get_if<objv::wire::Date>(&r[3]);
        const auto* value = std::get_if<double>(&r[4]);
        // With 30 days, day 5 of the second store lands at 1 * 30 + 5 - 1 = 34. A row without a
        // date or value still gives its store a line, whose cells keep their initial value.
        if (date && value)
            out.cells[it->second * n + static_cast<unsigned>(date->day()) - 1] =
                objv::wire::to_cents(*value);
    }
    return out;
}

// Loads the chosen stores' month into the sheet, after asking when changes would be lost.
void TfrmPlanilhaObjtVenda::sbtConfirmaClick() {
    // The checks come before anything is changed, so a refused entry leaves the sheet on screen as
    // it was.
    Vd_CdFilialDestino(true);
    Vd_CdLojaDestino(true);
    Vd_Mes(true);
    Vd_Fechados(true);
    auto& m = mtxPlanilha->model();
    if (!m.changes().empty() && !host::person().confirm(msgPadrao->Msg("Descartar"), 0))
        return;
    const auto first = *depMes->GetPrimDia();
    Loaded loaded;
    {
        host::ShowAvi avi(kLoadingAnimation);
        loaded = read_month();
    }
    // Tested before stores_ and month_ are replaced, so the sheet already shown stays consistent
    // when no store is found.
    if (loaded.stores.empty())
        abort_with("Sem_Lojas");
    const unsigned n = days_in(first);
    std::vector<std::string> days;
    for (unsigned d = 1; d <= n; ++d) {
        // 2 March 2026 is a Monday, so its column title is "02 seg".
        const weekday w{sys_days(first.year() / first.month() / day{d})};
        days.push_back(fmt::format("{:02} {}", d, kWeekdays[w.c_encoding()]));
    }
    // Saving finds the store and date of a changed cell through stores_ and month_, so both must
    // describe the same load as the matrix.
    stores_ = std::move(loaded.stores);
    month_ = first;
    m.load(static_cast<int>(stores_.size()), static_cast<int>(n), std::move(loaded.cells));
    // Looks the store up when called, so it follows later loads as well. Columns count from 0:
    // column 4 is "dia 05".
    m.cell_name = [this](tk::CellPos p) {
        const auto& s = stores_[static_cast<std::size_t>(p.row)];
        return fmt::format("loja {}/{}, dia {:02}", s.first, s.second, p.col + 1);
    };
    // Runs after load(), which gives the matrix this month's columns, and turns days counted from
    // 1 into columns counted from 0. Vd_Fechados() has already refused a bad list, so the empty
    // fallback is not expected.
    for (unsigned d : objv::planning::parse_closed_days(edtFechados->text(), n)
                          .value_or(std::vector<unsigned>{}))
        m.set_column_closed(static_cast<int>(d) - 1, true);
    mtxPlanilha->set_titles(std::move(loaded.titles), std::move(days));
    // Called directly to apply both boxes to the new sheet: the Sundays fall on other columns and
    // the comparisons belong to other stores or another month.
    chkSemanasClick();
    chkComparativosClick();
    set_focus(*mtxPlanilha);
}

// Weeks end on Sundays, as the planners' weekly reports do.
void TfrmPlanilhaObjtVenda::chkSemanasClick() {
    std::vector<int> ends;
    // Before the first load month_ is not a valid date, so no subtotals are set.
    if (chkSemanas->checked() && month_.ok()) {
        const unsigned n = days_in(month_);
        // Stops before the last day, so a Sunday that ends the month is not listed. March 2026
        // gives columns 0, 7, 14, 21 and 28; in May 2026 the 31st is a Sunday and is left out.
        for (unsigned d = 1; d < n; ++d)
            if (weekday{sys_days(month_.year() / month_.month() / day{d})} == Sunday)
                ends.push_back(static_cast<int>(d) - 1);
    }
    mtxPlanilha->set_subtotal_after(std::move(ends));
}

void TfrmPlanilhaObjtVenda::btnAjustaPercClick() {
    const auto v = objv::planning::parse_amount(edtAjuste->text());
    if (!v) {
        set_focus(*edtAjuste);
        abort_with("Ajuste_Inv");
    }
    // The model answers with the reason for a refusal, or an empty text, and the matrix's own
    // refused event reports through the same method.
    mtxPlanilhaRefused(mtxPlanilha->model().adjust_percent(*v));
}

void TfrmPlanilhaObjtVenda::btnAjustaTotalClick() {
    const auto v = objv::planning::parse_amount(edtAjuste->text());
    if (!v) {
        set_focus(*edtAjuste);
        abort_with("Ajuste_Inv");
    }
    // The matrix counts in cents: 45.000,00 goes in as 4500000.
    mtxPlanilhaRefused(mtxPlanilha->model().adjust_to_total(objv::wire::to_cents(*v)));
}

void TfrmPlanilhaObjtVenda::mtxPlanilhaRefused(const std::string& why) {
    // An empty text means nothing was refused, so the buttons can pass the model's answer straight
    // on.
    if (!why.empty())
        host::MensErro(why, true);
}

void TfrmPlanilhaObjtVenda::ShowSituacao() {
    const auto& m = mtxPlanilha->model();
    // No rows means no sheet has been loaded, and the line stays blank rather than showing zeros.
    if (m.rows() == 0) {
        lblSituacao->set_caption("");
        return;
    }
    lblSituacao->set_caption(
        fmt::format("{} lojas, {} células alteradas, total R$ {}", m.rows(), m.changes().size(),
                    objv::wire::brazilian_number(objv::wire::from_cents(m.total()))));
}
