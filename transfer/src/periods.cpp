// The origin and destination periods: each complete and in order, and the two alike (the same
// day of the month at the start and at the end, and the same number of days).
#include "Cli_vnd06802.hpp"

#include "objv/host/module_server.hpp"
#include "objv/screens/month_approval.hpp"

#include <chrono>

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

constexpr int kEditHeight = 21;

host::TDateEditPlus& add_date_editor(TfrmObjtVndAutomatico& f, const char* name,
                                     tk::Control* parent, tk::Bounds b, int tab_order) {
    auto& d = f.add<host::TDateEditPlus>(name, parent);
    d.set_bounds(b);
    d.set_tab_order(tab_order);
    d.set_color(tk::Color::InfoBk);
    d.ValidDateColor = tk::Color::Blue;
    d.NomeSemana = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
    d.SaveTime = false;
    return d;
}

void add_caption(TfrmObjtVndAutomatico& f, const char* name, tk::Control* parent, tk::Bounds b,
                 const char* caption) {
    auto& l = f.add<tk::Label>(name, parent);
    l.set_bounds(b);
    l.set_caption(caption);
}

// The period group with its "de" and "até" editors.
tk::GroupBox& add_period_group(TfrmObjtVndAutomatico& f, const char* name, tk::Control* parent,
                               tk::Bounds b, const char* caption, int tab_order,
                               const char* label_prefix) {
    auto& g = f.add<tk::GroupBox>(name, parent);
    g.set_caption(caption);
    g.set_bounds(b);
    g.set_tab_order(tab_order);
    const std::string prefix = label_prefix;
    add_caption(f, (prefix + "Inicial").c_str(), &g, {10, 22, 14, 13}, "de");
    add_caption(f, (prefix + "Final").c_str(), &g, {140, 22, 18, 13}, "até");
    return g;
}

// The first two characters of the text: the day of the month.
std::string day_text(const host::TDateEditPlus& d) {
    return d.text().substr(0, 2);
}

// Whole days from the start to the end. Both editors hold valid dates when this runs: the
// period checks passed.
long long days_between(const host::TDateEditPlus& start, const host::TDateEditPlus& end) {
    const auto a = start.GetDate();
    const auto b = end.GetDate();
    if (!a || !b)
        throw tk::Error("Período sem data válida.");
    return (std::chrono::sys_days(*b) - std::chrono::sys_days(*a)).count();
}

} // namespace

void TfrmObjtVndAutomatico::build_periods() {
    grbPerOrigem = &add_period_group(*this, "grbPerOrigem", grbOrigem, {8, 66, 398, 45},
                                     "Período Origem", 2, "lblPerOrigem");
    depPerOrigemInicial =
        &add_date_editor(*this, "depPerOrigemInicial", grbPerOrigem, {28, 17, 100, kEditHeight}, 0);
    depPerOrigemFinal =
        &add_date_editor(*this, "depPerOrigemFinal", grbPerOrigem, {162, 17, 100, kEditHeight}, 1);

    grbPerDestino = &add_period_group(*this, "grbPerDestino", grbDestino, {8, 96, 398, 56},
                                      "Período Destino", 2, "lblPerDestino");
    grbPerDestino->set_bold(true);
    depPerDestinoInicial = &add_date_editor(*this, "depPerDestinoInicial", grbPerDestino,
                                            {28, 20, 100, kEditHeight}, 0);
    depPerDestinoFinal = &add_date_editor(*this, "depPerDestinoFinal", grbPerDestino,
                                          {162, 20, 100, kEditHeight}, 1);
}

void TfrmObjtVndAutomatico::depPerOrigemInicialExit() {
    depPerOrigemInicial->CheckValidDate();
}

void TfrmObjtVndAutomatico::depPerOrigemFinalExit() {
    depPerOrigemFinal->CheckValidDate();
}

void TfrmObjtVndAutomatico::depPerDestinoInicialExit() {
    depPerDestinoInicial->CheckValidDate();
}

void TfrmObjtVndAutomatico::depPerDestinoFinalExit() {
    depPerDestinoFinal->CheckValidDate();
}

void TfrmObjtVndAutomatico::grbPerDestinoExit() {
    ConferePeriodoDest();
}

void TfrmObjtVndAutomatico::ConferePeriodoOrigem() {
    depPerOrigemInicial->CheckValidDate();
    depPerOrigemFinal->CheckValidDate();
    if (host::EmptyString(depPerOrigemInicial->text())) {
        set_focus(*depPerOrigemInicial);
        abort_with("Origem_Ini_Vazia");
    }
    if (host::EmptyString(depPerOrigemFinal->text())) {
        set_focus(*depPerOrigemFinal);
        abort_with("Origem_Fin_Vazia");
    }
    // Equal dates pass: a one-day period.
    if (*depPerOrigemInicial->GetDate() > *depPerOrigemFinal->GetDate()) {
        set_focus(*depPerOrigemInicial);
        abort_with("DataOrig_Menor");
    }
}

void TfrmObjtVndAutomatico::ConferePeriodoDest() {
    depPerDestinoInicial->CheckValidDate();
    depPerDestinoFinal->CheckValidDate();
    if (host::EmptyString(depPerDestinoInicial->text())) {
        set_focus(*depPerDestinoInicial);
        abort_with("Dest_Ini_Vazia");
    }
    if (host::EmptyString(depPerDestinoFinal->text())) {
        set_focus(*depPerDestinoFinal);
        abort_with("Dest_Fin_Vazia");
    }
    // Unlike the origin, a reversed destination puts the focus on its end.
    if (*depPerDestinoInicial->GetDate() > *depPerDestinoFinal->GetDate()) {
        set_focus(*depPerDestinoFinal);
        abort_with("Data_Menor");
    }
}

void TfrmObjtVndAutomatico::Vd_MesAprovado() {
    const auto dest = destino_->args();
    const auto first = depPerDestinoInicial->GetDate(), last = depPerDestinoFinal->GetDate();
    if (!first || !last)
        return;
    std::optional<objv::screens::ApprovedMonth> approved;
    {
        host::ShowAvi avi(6); // the loading animation, as over the screen's other reads
        approved = objv::screens::first_approved_month(host::module_server(), dest.branch_list,
                                                       dest.all_branches, dest.store_list,
                                                       dest.all_stores, *first, *last);
    }
    if (approved) {
        set_focus(*depPerDestinoInicial);
        host::MensErro(
            objv::screens::approved_month_text(msgPadrao->Msg("Mes_Aprovado"), *approved), true);
    }
}

void TfrmObjtVndAutomatico::ConsistePeriodos() {
    // Days of the month only, by the editors' leading characters: months and years play no part.
    if (day_text(*depPerOrigemInicial) != day_text(*depPerDestinoInicial)) {
        set_focus(*depPerDestinoInicial);
        abort_with("PriDia_Dif");
    }
    if (day_text(*depPerOrigemFinal) != day_text(*depPerDestinoFinal)) {
        set_focus(*depPerDestinoFinal);
        abort_with("PriDia_Dif");
    }
    if (days_between(*depPerOrigemInicial, *depPerOrigemFinal) !=
        days_between(*depPerDestinoInicial, *depPerDestinoFinal)) {
        set_focus(*depPerDestinoFinal);
        abort_with("Per_Dif");
    }
}
