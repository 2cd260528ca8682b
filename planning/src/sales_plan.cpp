// The plans made from actual sales: "Previsão" gives each chosen store its month from the
// forecast of its sales, times an uplift; "Distribuir total da rede" shares one total for a
// region or the chosen branches out to their stores by the base month's sales or targets (new
// stores at a typed share). Both are simulated first; the planner sees every store's total,
// share, how its figure was made and the forecast's past error, then the run is written.
#include "Cli_vnd06803.hpp"

#include "objv/host/functions.hpp"
#include "objv/host/module_server.hpp"
#include "objv/host/person.hpp"
#include "objv/host/screen_parts.hpp"
#include "objv/screens/plan_text.hpp"
#include "objv/wire/number_text.hpp"
#include "objv/wire/text.hpp"

#include <fmt/format.h>

#include <map>

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

// Runs the two sales-based methods from their entries to the written plan. ConfirmaPlanoVendas
// checks the entries, calls the server to simulate, shows the result through preview, and calls
// again to write only after a yes. Both answers land in cdsPlanoVendas, the second replacing the
// first, so what is read from it depends on which run came last. The written answer also goes to
// remember_batch, which keeps what the undo command needs.
constexpr int kLoadingAnimation = 6;
constexpr int kSavingAnimation = 1;

// Local to this source through the unnamed namespace: a change here does not reach the entries
// that build_entries makes with its own add_entry.
tk::Edit& add_entry(TfrmPlanObjtVenda& f, const char* name, tk::Control* parent, tk::Bounds b,
                    const char* caption, int tab_order, int max_length) {
    host::add_label(f, (std::string("lbl") + (name + 3)).c_str(), parent,
                    {b.left, b.top - 15, b.width + 60, 13}, caption);
    auto& e = f.add<tk::Edit>(name, parent);
    e.set_bounds(b);
    e.set_tab_order(tab_order);
    e.set_max_length(max_length);
    return e;
}

// Null and any other type, a real number included, read as 0, so a count of 0 may also mean that
// the field held no integer.
std::int64_t integer_of(const tk::RecordSet& set, const char* field) {
    const auto& v = set.field(field).value();
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}

// Keeps "no value" apart from 0: preview shows a missing error as "-" and a real zero as a number.
// An integer field also gives no value here.
std::optional<double> real_of(const tk::RecordSet& set, const char* field) {
    const auto& v = set.field(field).value();
    return std::holds_alternative<double>(v) ? std::optional(std::get<double>(v)) : std::nullopt;
}

std::string text_of(const tk::RecordSet& set, const char* field) {
    const auto* v = std::get_if<std::string>(&set.field(field).value());
    return v ? *v : std::string();
}

// "31 objetivo(s) em 2 loja(s)."
std::string totals(tk::RecordSet& plan) {
    // The counts for the whole run are read from the first row, so the cursor is moved back:
    // preview has already walked to the end. Callers must expect the cursor to have moved.
    plan.first();
    return fmt::format("{} objetivo(s) em {} loja(s).", integer_of(plan, "QTREGISTROS"),
                       integer_of(plan, "QTLOJAS"));
}

// A line per store: its total, share of the run, days, the forecast's past error and how its
// figure was made; for a chain's total also each region's and branch's total.
std::string preview(tk::RecordSet& plan, bool chain) {
    // The widths must match those of the row format in the loop below, or the columns no longer
    // line up under their titles.
    std::string text = fmt::format("{:<8} {:<10} {:>14} {:>8} {:>5} {:>7}  {}\n", "Loja", "Região",
                                   "Total do mês", "Part. %", "Dias", "Erro %", "Método");
    std::map<std::string, double> by_region, by_branch;
    for (plan.first(); !plan.eof(); plan.next()) {
        const std::string branch = text_of(plan, "CDFILIAL"), region = text_of(plan, "CDREGIAO");
        const double total = real_of(plan, "VRTOTAL").value_or(0.0);
        const auto error = real_of(plan, "PCERRO");
        text += fmt::format(
            "{:<8} {:<10} {:>14} {:>8} {:>5} {:>7}  {}\n", branch + "/" + text_of(plan, "CDLOJA"),
            region, objv::wire::brazilian_number(total),
            objv::wire::brazilian_number(real_of(plan, "PCPARTICIPACAO").value_or(0.0)),
            integer_of(plan, "QTDIAS"), error ? objv::wire::brazilian_number(*error) : "-",
            text_of(plan, "NMMETODO"));
        // A new key starts at 0, so the first store needs no special case: two stores of 100 and
        // 50 without a region give 150 under "(sem região)". The maps also list their keys in text
        // order.
        by_region[region.empty() ? "(sem região)" : region] += total;
        by_branch[branch] += total;
    }
    // The loop ended past the last row, and the number of stores left out is read from the first.
    // An empty plan has no row to read and counts as 0.
    plan.first();
    const auto more = plan.eof() ? 0 : integer_of(plan, "QTLOJASMAIS");
    if (more > 0)
        text += fmt::format("e mais {} loja(s)\n", more);
    else if (chain) {
        // The levels only when every store is listed: a partial sum would mislead.
        text += "\nTotal por região:\n";
        for (const auto& [region, total] : by_region)
            text += fmt::format("{:<12} {:>14}\n", region, objv::wire::brazilian_number(total));
        text += "Total por filial:\n";
        for (const auto& [branch, total] : by_branch)
            text += fmt::format("{:<12} {:>14}\n", branch, objv::wire::brazilian_number(total));
    }
    return text + "\n" + totals(plan);
}

} // namespace

// Called by build_entries once grbMetodo exists. It must set all these pointers before
// HabilitaMetodo runs, since that uses them without a null test.
void TfrmPlanObjtVenda::build_sales_entries() {
    rdbPrevisao =
        &host::add_radio(*this, "rdbPrevisao", grbMetodo, {10, 138, 200, 17}, "Previsão", 6);
    rdbTotalRede = &host::add_radio(*this, "rdbTotalRede", grbMetodo, {10, 160, 200, 17},
                                    "Distribuir total da rede", 7);
    edtRegiao = &add_entry(*this, "edtRegiao", grbMetodo, {26, 194, 70, 21},
                           "Região (vazio: as filiais)", 8, 10);
    edtTotalRede =
        &add_entry(*this, "edtTotalRede", grbMetodo, {190, 194, 120, 21}, "Total da rede", 9, 20);
    // The two bases have a group of their own, so that choosing one does not clear the method
    // chosen in grbMetodo. Their tab orders start again at 0 inside it.
    grbBase = &host::add_group(*this, "grbBase", grbMetodo, {26, 220, 250, 40}, "Base", 10);
    rdbBaseVendas =
        &host::add_radio(*this, "rdbBaseVendas", grbBase, {6, 16, 146, 17}, "Vendas realizadas", 0);
    rdbBaseObjetivos =
        &host::add_radio(*this, "rdbBaseObjetivos", grbBase, {156, 16, 88, 17}, "Objetivos", 1);
    rdbBaseVendas->set_checked(true);
    host::add_label(*this, "lblMesBase", grbMetodo, {290, 221, 100, 13}, "Mês base");
    depMesBase = &add<host::TDateEditPlus>("depMesBase", grbMetodo);
    depMesBase->set_bounds({290, 236, 90, 21});
    depMesBase->set_tab_order(11);
    depMesBase->SetShowDia(false);
    edtParticipacoes = &add_entry(*this, "edtParticipacoes", grbMetodo, {26, 284, 379, 21},
                                  "Participação das lojas novas (%, ex.: 0001/9=2,5)", 12, 200);
}

void TfrmPlanObjtVenda::rdbPrevisaoClick() {
    HabilitaMetodo();
}

void TfrmPlanObjtVenda::rdbTotalRedeClick() {
    HabilitaMetodo();
}

// ConfirmaPlanoVendas later dereferences the parsed total without a test, and relies on this check
// with `flag` true to have refused empty or unreadable text. Zero is accepted.
void TfrmPlanObjtVenda::Vd_TotalRede(bool flag) {
    if (host::EmptyString(edtTotalRede->text())) {
        if (!flag)
            return;
        set_focus(*edtTotalRede);
        abort_with("Total_Rede_Vazio");
    }
    const auto v = objv::planning::parse_amount(edtTotalRede->text());
    if (!v || *v < 0) {
        set_focus(*edtTotalRede);
        abort_with("Total_Rede_Inv");
    }
}

// Leaving the entry empty is allowed while moving about the screen; confirming passes true,
// because the first day of this month is then dereferenced.
void TfrmPlanObjtVenda::Vd_MesBase(bool flag) {
    depMesBase->CheckValidDate();
    if (flag && !depMesBase->GetDate()) {
        set_focus(*depMesBase);
        abort_with("Mes_Base_Vazio");
    }
}

void TfrmPlanObjtVenda::Vd_Participacoes(bool flag) {
    if (!objv::planning::parse_typed_shares(edtParticipacoes->text())) {
        set_focus(*edtParticipacoes);
        abort_with("Participacoes_Inv");
    }
}

// The chain call sends branches but no store list, so a choice of single stores would be lost
// without notice. It is refused here instead.
void TfrmPlanObjtVenda::Vd_LojasRede() {
    if (destino_->args().all_stores != "T") {
        set_focus(*destino_->rdbLojaTodos);
        abort_with("Rede_Lojas");
    }
}

// The order matters: the checks come first because the values below are dereferenced on their
// word, then the questions, and the writing run last. A no to either question returns before
// anything is written.
void TfrmPlanObjtVenda::ConfirmaPlanoVendas() {
    const bool chain = rdbTotalRede->checked();
    // A region left typed counts only for the chain method. Trimming makes an entry of blanks the
    // same as an empty one, which means the chosen branches.
    const std::string region =
        chain ? std::string(objv::wire::trim(edtRegiao->text())) : std::string();
    // A region names its own branches; otherwise the destination chosen above.
    if (region.empty()) {
        Vd_CdFilialDestino(true);
        Vd_CdLojaDestino(true);
    }
    // Comes before the closed days, whose upper limit is the length of this month.
    Vd_Mes(true);
    Vd_Fechados(true);
    if (chain) {
        if (region.empty())
            Vd_LojasRede();
        Vd_TotalRede(true);
        Vd_MesBase(true);
        Vd_Participacoes(true);
    } else {
        Vd_Reajuste(true);
    }
    // A region's months are checked by the server, which knows its branches.
    if (region.empty())
        Vd_MesAprovado();
    // HabilitaMetodo selects rdbSubstituir for the chain method, so that method gets this question
    // too. Only the forecast call passes the choice on to the server.
    const bool replace = rdbSubstituir->checked();
    if (replace && !host::person().confirm_removal(msgPadrao->Msg("Conf_Substituir"), 0))
        return;

    const auto dest = destino_->args();
    const auto month = *depMes->GetPrimDia();
    const auto last = depMes->GetUltDia();
    const unsigned month_days = last ? static_cast<unsigned>(last->day()) : 31u;
    // Rebuilt from the parsed days, so the server gets one plain form whatever was typed: days 1
    // and 15 become "1;15".
    std::string closed;
    for (unsigned d : objv::planning::parse_closed_days(edtFechados->text(), month_days)
                          .value_or(std::vector<unsigned>{}))
        closed += (closed.empty() ? "" : ";") + std::to_string(d);
    // Both runs share this code so that the plan written is asked for with the same arguments as
    // the one shown; only `simulate` and the animation differ. The arguments go by position, so
    // their order must stay as it is. With a region, the branch list and its flag go empty and the
    // region alone names the stores.
    auto run = [&](bool simulate) {
        std::vector<host::ServerArg> args;
        if (chain)
            args = {region,
                    region.empty() ? dest.branch_list : std::string(),
                    region.empty() ? dest.all_branches : std::string(),
                    month,
                    *objv::planning::parse_amount(edtTotalRede->text()),
                    std::string(rdbBaseVendas->checked() ? "V" : "M"),
                    *depMesBase->GetPrimDia(),
                    *objv::planning::parse_typed_shares(edtParticipacoes->text()),
                    closed,
                    simulate};
        else
            args = {dest.branch_list,
                    dest.all_branches,
                    dest.store_list,
                    dest.all_stores,
                    month,
                    objv::planning::parse_amount(edtReajuste->text()).value_or(0.0),
                    closed,
                    replace,
                    simulate};
        // Lives until the lambda returns, so the animation is over before the preview or the final
        // message opens.
        host::ShowAvi avi(simulate ? kLoadingAnimation : kSavingAnimation);
        cdsPlanoVendas->load(host::CheckResultServ(
            host::module_server().call(chain ? "setPlanTotalRede" : "setPlanPrevisao",
                                       std::move(args)),
            true, 0));
    };

    run(true);
    cdsPlanoVendas->first();
    // Taken from the server's own field instead of adding up the rows, because the answer may list
    // only some of the stores. An empty plan gives 0.
    const double total =
        cdsPlanoVendas->eof() ? 0.0 : real_of(*cdsPlanoVendas, "VRTOTALGERAL").value_or(0.0);
    const std::string scope =
        region.empty()
            ? DestinationChoice::scope_text(destino_->scope(), static_cast<long long>(month_days))
            : fmt::format("Destino: região {}, {} dias", region, month_days);
    // It writes many stores at once: the question states what, so Enter alone must not say yes.
    if (!host::person().confirm_removal(
            preview(*cdsPlanoVendas, chain) + "\n" + scope + ". Total a gravar: R$ " +
                objv::wire::brazilian_number(total) + ".\n\n" + msgPadrao->Msg("Conf_Plano"),
            0))
        return;
    run(false);
    // Must follow the writing run: before it, cdsPlanoVendas still holds the simulation. If the
    // planner says no, this is not reached and undo keeps the earlier batch.
    remember_batch(*cdsPlanoVendas);
    host::person().show_message(host::MsgKind::Information,
                                msgPadrao->Msg("Plano_Gravado") + " " + totals(*cdsPlanoVendas));
}
