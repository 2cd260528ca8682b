// The plan: every check again, a simulated run on the application server whose answer the planner
// sees first (every store's total, the first store's month and how much is written), then the real
// run.
#include "Cli_vnd06803.hpp"

#include "objv/host/module_server.hpp"
#include "objv/screens/plan_stores.hpp"
#include "objv/screens/plan_text.hpp"
#include "objv/wire/number_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace tk = objv::tk;
namespace host = objv::host;

namespace {

constexpr int kLoadingAnimation = 6;
constexpr int kSavingAnimation = 1;

// Rewrites the entry in one plain form, so "21; 1" goes out as "1;21". Text that does not parse
// would come out as an empty list, the same as no closed days, so Vd_Fechados has to run first.
std::string closed_days_list(const TfrmPlanObjtVenda& f) {
    const auto last = f.depMes->GetUltDia();
    const auto days = objv::planning::parse_closed_days(
        f.edtFechados->text(), last ? static_cast<unsigned>(last->day()) : 31u);
    std::string out;
    for (unsigned d : days.value_or(std::vector<unsigned>{}))
        out += (out.empty() ? "" : ";") + std::to_string(d);
    return out;
}

// The weights as the server reads them: seven plain numbers, or empty for each store's own.
std::string weights_list(const TfrmPlanObjtVenda& f) {
    // Writes decimals with a point whatever the planner typed: "0,8" goes out as 0.8, which also
    // keeps the separator distinct from the decimal mark. Blank text does not parse as seven
    // weights and so yields the empty string. value_or returns the vector by value, which keeps it
    // alive for the whole loop.
    std::string out;
    for (double w :
         objv::planning::parse_weights(f.edtPesos->text()).value_or(std::vector<double>{}))
        out += fmt::format("{}{}", out.empty() ? "" : ";", w);
    return out;
}

// A null or a value of another type counts as 0 instead of throwing.
std::int64_t integer_of(const tk::RecordSet& set, const char* field) {
    const auto& v = set.field(field).value();
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}

// "310 objetivo(s) em 10 loja(s); 2 loja(s) sem histórico."
std::string totals(tk::RecordSet& plan) {
    // Every total is read from the first row, so the cursor is moved there whatever the caller did
    // before.
    plan.first();
    std::string text = fmt::format("{} objetivo(s) em {} loja(s)", integer_of(plan, "QTREGISTROS"),
                                   integer_of(plan, "QTLOJAS"));
    if (const auto without = integer_of(plan, "QTLOJASSEMHIST"); without > 0)
        text += fmt::format("; {} loja(s) sem histórico", without);
    return text + ".";
}

double real_of(const tk::RecordSet& set, const char* field) {
    const auto& v = set.field(field).value();
    return std::holds_alternative<double>(v) ? std::get<double>(v) : 0.0;
}

// Where a plan's values come from: from history a day takes the day of the same weekday 52
// weeks (times the years) before.
struct Source {
    bool history = false;
    long long years = 1;
};

// Why a day of the month got no target: a closed day; from history, a source day outside the
// source month, or one without a target there (closed at the source).
std::string why_no_target(objv::wire::Date day, bool closed, const Source& src) {
    using namespace std::chrono;
    if (closed)
        return "dia fechado";
    if (!src.history)
        return "sem valor pelos pesos";
    const objv::wire::Date from{sys_days(day) - days{364 * src.years}};
    const bool outside = from.month() != day.month() ||
                         from.year() != day.year() - years{static_cast<int>(src.years)};
    return fmt::format("{} ({:02}/{:02}/{:04})",
                       outside ? "fora do mês de origem" : "fechado na origem",
                       static_cast<unsigned>(from.day()), static_cast<unsigned>(from.month()),
                       static_cast<int>(from.year()));
}

// Every store the plan reaches with its month's total, as the server lists them (at most some
// hundreds, then how many more).
std::string stores_of(const tk::RecordSet& plan) {
    const auto* list = std::get_if<std::string>(&plan.field("DSLOJAS").value());
    const auto stores = objv::planning::parse_planned_stores(list ? *list : std::string());
    return objv::planning::planned_stores_text(
        stores.value_or(std::vector<objv::planning::PlannedStore>{}),
        integer_of(plan, "QTLOJASMAIS"));
}

// The stores of the plan and their totals; "Loja 0001/1:" then a line per day ("01 dom
// 1.725,50") of the first one, the days of that store left without a target and why, then the
// totals.
std::string preview(tk::RecordSet& plan, objv::wire::Date month,
                    const std::vector<unsigned>& closed, const Source& src) {
    using namespace std::chrono;
    const std::string sums = totals(plan);
    std::string text;
    std::string store;
    if (!plan.eof()) {
        text = stores_of(plan) + "\n";
        store = fmt::format("{}/{}", std::get<std::string>(plan.field("CDFILIAL").value()),
                            std::get<std::string>(plan.field("CDLOJA").value()));
        text += fmt::format("Loja {}:\n", store);
    }
    std::set<unsigned> with_target;
    for (; !plan.eof(); plan.next()) {
        const auto date = std::get<objv::wire::Date>(plan.field("DTMETAVNDLOJ").value());
        with_target.insert(static_cast<unsigned>(date.day()));
        const unsigned wd = weekday(sys_days(date)).c_encoding();
        text += fmt::format("{:02} {} {:>12}\n", static_cast<unsigned>(date.day()),
                            objv::planning::weekday_abbreviation(wd),
                            objv::wire::brazilian_number(real_of(plan, "VRMETAVNDLOJ")));
    }
    if (!store.empty()) {
        const year_month ym{month.year(), month.month()};
        const unsigned last_day = static_cast<unsigned>((ym / last).day());
        std::string missing;
        unsigned count = 0;
        for (unsigned d = 1; d <= last_day; ++d) {
            if (with_target.count(d))
                continue;
            const objv::wire::Date date{ym / day{d}};
            const bool is_closed = std::find(closed.begin(), closed.end(), d) != closed.end();
            missing += fmt::format(
                "{:02} {} {}\n", d,
                objv::planning::weekday_abbreviation(weekday(sys_days(date)).c_encoding()),
                why_no_target(date, is_closed, src));
            ++count;
        }
        if (count > 0)
            text += fmt::format("\nDias sem objetivo na loja {}: {}\n{}", store, count, missing);
    }
    return text + "\n" + sums;
}

} // namespace

void TfrmPlanObjtVenda::sbtConfirmaClick() {
    if (rdbPrevisao->checked() || rdbTotalRede->checked())
        return ConfirmaPlanoVendas();
    Vd_CdFilialDestino(true);
    Vd_CdLojaDestino(true);
    Vd_Mes(true);
    Vd_Fechados(true);
    const bool distribute = rdbDistribuir->checked();
    if (distribute) {
        Vd_Total(true);
        Vd_Pesos(true);
    } else {
        Vd_Anos(true);
        Vd_Reajuste(true);
    }
    Vd_MesAprovado();
    const bool replace = rdbSubstituir->checked();
    if (replace && !host::person().confirm_removal(msgPadrao->Msg("Conf_Substituir"), 0))
        return;

    const auto dest = destino_->args();
    const auto month = *depMes->GetPrimDia();
    const std::string closed = closed_days_list(*this);
    auto run = [&](bool simulate) {
        std::vector<host::ServerArg> args{dest.branch_list, dest.all_branches, dest.store_list,
                                          dest.all_stores, month};
        if (distribute) {
            args.emplace_back(*objv::planning::parse_amount(edtTotal->text()));
            args.emplace_back(weights_list(*this));
        } else {
            args.emplace_back(*objv::planning::parse_amount(edtAnos->text()));
            args.emplace_back(objv::planning::parse_amount(edtReajuste->text()).value_or(0.0));
        }
        args.emplace_back(closed);
        args.emplace_back(replace);
        args.emplace_back(simulate);
        auto& server = host::module_server();
        host::ShowAvi avi(simulate ? kLoadingAnimation : kSavingAnimation);
        cdsPlano->load(host::CheckResultServ(
            server.call(distribute ? "setPlanDistribui" : "setPlanHistorico", std::move(args)),
            true, 0));
    };

    run(true);
    // The question states what the plan reaches and what it writes: it writes many stores at
    // once, so Enter alone must not say yes.
    const auto last = depMes->GetUltDia();
    const unsigned month_days = last ? static_cast<unsigned>(last->day()) : 31u;
    cdsPlano->first();
    const std::string scope = fmt::format(
        "{}. Total a gravar: R$ {}.",
        DestinationChoice::scope_text(destino_->scope(), static_cast<long long>(month_days)),
        objv::wire::brazilian_number(cdsPlano->eof() ? 0.0 : real_of(*cdsPlano, "VRTOTAL")));
    const Source src{!distribute,
                     distribute ? 1
                                : static_cast<long long>(
                                      objv::planning::parse_amount(edtAnos->text()).value_or(1.0))};
    const auto closed_list = objv::planning::parse_closed_days(edtFechados->text(), month_days);
    if (!host::person().confirm_removal(
            preview(*cdsPlano, month, closed_list.value_or(std::vector<unsigned>{}), src) + "\n" +
                scope + "\n\n" + msgPadrao->Msg("Conf_Plano"),
            0))
        return;
    run(false);
    remember_batch(*cdsPlano);
    host::person().show_message(host::MsgKind::Information,
                                msgPadrao->Msg("Plano_Gravado") + " " + totals(*cdsPlano));
}

void TfrmPlanObjtVenda::LimpaTela() {
    destino_->reset();
    stFiliaisPlano = "T";
    stLojasPlano = "T";
    depMes->clear();
    edtFechados->clear();
    lblFeriados->set_caption("");
    rdbDistribuir->set_checked(true);
    rdbDistribuirClick();
    edtTotal->clear();
    edtPesos->clear();
    edtAnos->set_text("1");
    edtReajuste->clear();
    edtRegiao->clear();
    edtTotalRede->clear();
    rdbBaseVendas->set_checked(true);
    depMesBase->clear();
    edtParticipacoes->clear();
    rdbPreencher->set_checked(true);
}
