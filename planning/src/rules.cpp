// The planning screen's entries: the month and its closed days, the method with its amounts, and
// fill or replace; and the checks of each.
#include "Cli_vnd06803.hpp"

#include "objv/forecast/holidays.hpp"
#include "objv/host/module_server.hpp"
#include "objv/host/screen_parts.hpp"
#include "objv/screens/month_approval.hpp"
#include "objv/screens/plan_text.hpp"

#include <fmt/format.h>

namespace tk = objv::tk;
namespace host = objv::host;

using objv::host::add_group;
using objv::host::add_radio;

namespace {

// Lays out the month, method and write-mode entries, keeps the enabled ones in step with the
// chosen method, and refuses bad text before a plan is made from it. HabilitaMetodo decides what
// is enabled, and the click handlers of the method radios lead to it. The checks of typed text
// return nothing: a refusal moves the focus to the entry and then calls abort_with. In Vd_Mes and
// Vd_Total, `flag` adds the refusal of an empty entry.
tk::Edit& add_entry(TfrmPlanObjtVenda& f, const char* name, tk::Control* parent, tk::Bounds b,
                    const char* caption, int tab_order, int max_length) {
    // Skips the three-letter prefix of the name, so "edtTotal" gets the label "lblTotal"; a name
    // must have at least three characters. The label starts 15 above the entry and is 13 high,
    // which leaves a gap of 2.
    host::add_label(f, (std::string("lbl") + (name + 3)).c_str(), parent,
                    {b.left, b.top - 15, b.width + 60, 13}, caption);
    auto& e = f.add<tk::Edit>(name, parent);
    e.set_bounds(b);
    e.set_tab_order(tab_order);
    e.set_max_length(max_length);
    return e;
}

} // namespace

void TfrmPlanObjtVenda::build_entries() {
    grbMes = &add_group(*this, "grbMes", grbDadosRel, {8, 112, 415, 78}, "Mês", 1);
    depMes = &add<host::TDateEditPlus>("depMes", grbMes);
    depMes->set_bounds({10, 34, 90, 21});
    depMes->set_tab_order(0);
    depMes->SetShowDia(false);
    depMes->set_color(tk::Color::InfoBk);
    edtFechados = &add_entry(*this, "edtFechados", grbMes, {120, 34, 285, 21},
                             "Dias fechados (sem objetivo)", 1, 90);
    lblFeriados = &add<tk::Label>("lblFeriados", grbMes);
    lblFeriados->set_bounds({10, 58, 395, 13});

    grbMetodo = &add_group(*this, "grbMetodo", grbDadosRel, {8, 196, 415, 318}, "Método", 2);
    rdbDistribuir =
        &add_radio(*this, "rdbDistribuir", grbMetodo, {10, 20, 150, 17}, "Distribuir total", 0);
    edtTotal = &add_entry(*this, "edtTotal", grbMetodo, {26, 54, 110, 21}, "Total por loja", 1, 20);
    edtPesos = &add_entry(*this, "edtPesos", grbMetodo, {150, 54, 255, 21},
                          "Pesos de segunda a domingo (vazio: os do ano anterior)", 2, 60);
    rdbHistorico =
        &add_radio(*this, "rdbHistorico", grbMetodo, {10, 80, 150, 17}, "Histórico da loja", 3);
    edtAnos = &add_entry(*this, "edtAnos", grbMetodo, {26, 112, 60, 21}, "Anos atrás", 4, 2);
    edtReajuste =
        &add_entry(*this, "edtReajuste", grbMetodo, {150, 112, 90, 21}, "Reajuste (%)", 5, 10);
    // Adds the other two methods to grbMetodo, so that group must exist by now. Their tab orders
    // go on from the 5 of edtReajuste, and HabilitaMetodo uses the controls of both functions.
    build_sales_entries();
    rdbDistribuir->set_checked(true);

    grbModo = &add_group(*this, "grbModo", grbDadosRel, {8, 518, 415, 44}, "Gravação", 3);
    // The two choices share the group's width, each as wide as its caption needs.
    rdbPreencher = &add_radio(*this, "rdbPreencher", grbModo, {6, 20, 196, 17},
                              "Preencher dias sem objetivo", 0);
    rdbSubstituir = &add_radio(*this, "rdbSubstituir", grbModo, {204, 20, 209, 17},
                               "Substituir os objetivos do mês", 1);
    rdbPreencher->set_checked(true);
}

// Changing the method opens its own entries.
void TfrmPlanObjtVenda::rdbDistribuirClick() {
    HabilitaMetodo();
}

void TfrmPlanObjtVenda::rdbHistoricoClick() {
    HabilitaMetodo();
}

// Works out each state afresh from the four radios instead of toggling, so it can be called again
// at no cost. With rdbHistorico checked, edtAnos and edtReajuste open; with rdbPrevisao,
// edtReajuste alone.
void TfrmPlanObjtVenda::HabilitaMetodo() {
    const bool distribute = rdbDistribuir->checked(), history = rdbHistorico->checked();
    const bool forecast = rdbPrevisao->checked(), chain = rdbTotalRede->checked();
    edtTotal->set_enabled(distribute);
    edtPesos->set_enabled(distribute);
    edtAnos->set_enabled(history);
    edtReajuste->set_enabled(history || forecast);
    for (tk::Control* c :
         std::initializer_list<tk::Control*>{edtRegiao, edtTotalRede, rdbBaseVendas,
                                             rdbBaseObjetivos, depMesBase, edtParticipacoes})
        c->set_enabled(chain);
    // The chain's total replaces its stores' month: there is nothing to fill.
    rdbPreencher->set_enabled(!chain);
    // The choice must not stay on the entry just disabled. Going back to another method enables
    // rdbPreencher again but does not select it.
    if (chain)
        rdbSubstituir->set_checked(true);
}

// A new month brings its national holidays as the closed days, which the planner may change.
void TfrmPlanObjtVenda::depMesExit() {
    // With false an empty month may be left behind; PreencheFeriados then only clears the label.
    Vd_Mes(false);
    PreencheFeriados();
}

// Writes the same holidays twice: bare days for the parser and a readable list for the label.
// Holidays on days 2 and 15 give "2;15" and "Feriados: 02 ..., 15 ...". Without a month,
// edtFechados keeps its text.
void TfrmPlanObjtVenda::PreencheFeriados() {
    const auto first = depMes->GetPrimDia();
    if (!first) {
        lblFeriados->set_caption("");
        return;
    }
    const auto holidays =
        objv::forecast::national_holidays(std::chrono::year_month{first->year(), first->month()});
    std::string days, names;
    for (const auto& h : holidays) {
        const unsigned d = static_cast<unsigned>(h.date.day());
        days += (days.empty() ? "" : ";") + std::to_string(d);
        names += fmt::format("{}{:02} {}", names.empty() ? "Feriados: " : ", ", d, h.name);
    }
    // A month without holidays empties the entry, so the days of the month before do not linger.
    edtFechados->set_text(days);
    lblFeriados->set_caption(names.empty() ? "Sem feriados nacionais no mês." : names);
}

// Asks about the whole month for the chosen destination. Without a month it returns silently, so
// Vd_Mes(true) has to come first where a month is required.
void TfrmPlanObjtVenda::Vd_MesAprovado() {
    const auto dest = destino_->args();
    const auto first = depMes->GetPrimDia(), last = depMes->GetUltDia();
    if (!first || !last)
        return;
    // Declared outside the inner block to outlive the animation, which ends at the closing brace,
    // before an error is shown.
    std::optional<objv::screens::ApprovedMonth> approved;
    {
        host::ShowAvi avi(6); // the loading animation, as over the screen's other reads
        approved = objv::screens::first_approved_month(host::module_server(), dest.branch_list,
                                                       dest.all_branches, dest.store_list,
                                                       dest.all_stores, *first, *last);
    }
    if (approved) {
        set_focus(*depMes);
        host::MensErro(
            objv::screens::approved_month_text(msgPadrao->Msg("Mes_Aprovado"), *approved), true);
    }
}

void TfrmPlanObjtVenda::Vd_Mes(bool flag) {
    depMes->CheckValidDate();
    if (flag && !depMes->GetDate()) {
        set_focus(*depMes);
        abort_with("Mes_Vazio");
    }
}

// The month's last day is the upper limit given to the parser: 30 for April, and 31 while no month
// is entered.
void TfrmPlanObjtVenda::Vd_Fechados(bool flag) {
    const auto last = depMes->GetUltDia();
    if (!objv::planning::parse_closed_days(edtFechados->text(),
                                           last ? static_cast<unsigned>(last->day()) : 31u)) {
        set_focus(*edtFechados);
        abort_with("Fechados_Inv");
    }
}

void TfrmPlanObjtVenda::Vd_Total(bool flag) {
    if (host::EmptyString(edtTotal->text())) {
        if (!flag)
            return;
        set_focus(*edtTotal);
        abort_with("Total_Vazio");
    }
    const auto v = objv::planning::parse_amount(edtTotal->text());
    // Zero is accepted as a total; text that does not parse and negative amounts are refused.
    if (!v || *v < 0) {
        set_focus(*edtTotal);
        abort_with("Total_Inv");
    }
}

void TfrmPlanObjtVenda::Vd_Pesos(bool flag) {
    if (host::EmptyString(edtPesos->text()))
        return; // the weekdays of each store's history
    if (!objv::planning::parse_weights(edtPesos->text())) {
        set_focus(*edtPesos);
        abort_with("Pesos_Inv");
    }
}

void TfrmPlanObjtVenda::Vd_Anos(bool flag) {
    const auto v = objv::planning::parse_amount(edtAnos->text());
    // Accepts whole years from 1 to 10: 2 passes, while 2.5 differs from its truncated 2 and is
    // refused. The range is tested first, so a huge number never reaches the cast to int.
    if (!v || *v < 1 || *v > 10 || *v != static_cast<int>(*v)) {
        set_focus(*edtAnos);
        abort_with("Anos_Inv");
    }
}

void TfrmPlanObjtVenda::Vd_Reajuste(bool flag) {
    if (host::EmptyString(edtReajuste->text()))
        return; // no uplift
    const auto v = objv::planning::parse_amount(edtReajuste->text());
    // A cut must stay short of the full amount: -99.99 is accepted, -100 is not.
    if (!v || *v < -99.99 || *v > 1000) {
        set_focus(*edtReajuste);
        abort_with("Reajuste_Inv");
    }
}
