// The methods of actual sales.
//
// setVendaRealizada(dias, produtos): the integrations' load. `dias` is an array of store-days
// [filial, loja, data, realizado, cupons] (cupons may be null or left out), `produtos` (may be
// left out) an array of product-months [filial, loja, data, produto, quantidade], the date any
// day of the month. Checked line by line like a file; a load with any problem writes nothing
// and is refused with every problem named by its list and line. A store-day or product-month
// sent again replaces what was stored: sending the same call twice leaves the same rows.
// Returns NRCARGA, QTDIAS, QTPRODUTOS.
//
// getVendaRealizada(filial, loja, primeiro dia, último dia): the store's stored days, in order:
// CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL, QTCUPOM.
// getVndRealProdLoja(filial, loja, dia do mês): the month's quantities per product: CDPRODUTO,
// QTVNDREAL.
// getAcompObjVenda(filiais, todas, lojas, todas, primeiro dia do mês, até o dia): one row per
// chosen store, worst attainment first (stores without one last), measured by
// wire::measure_month: CDFILIAL, CDLOJA, NMLOJA, VRMETAMES, VRMETAATE, VRREALATE, PCATINGIDO,
// VRPROJECAO, PCPROJECAO, VRNECESSARIO (the per cents as fractions, absent when not defined).
#include "access/access.hpp"
#include "methods/args.hpp"
#include "methods/columns.hpp"
#include "methods/destination.hpp"
#include "methods/errors.hpp"
#include "methods/methods.hpp"
#include "sales/sales_catalogue.hpp"
#include "sales/sales_writer.hpp"
#include "storage/schema.hpp"

#include "objv/wire/attainment.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace objv::server {

namespace {

// A JSON value of a line as the checks take it; `text` keeps what a number or other value
// reads as, for the messages.
sheets::SalesField field_of(const nlohmann::json& v, std::string& text) {
    sheets::SalesField f;
    if (v.is_null())
        return f;
    if (v.is_string()) {
        text = v.get<std::string>();
        f.kind = sheets::SalesField::Kind::Text;
    } else if (v.is_number()) {
        text = v.dump();
        f.kind = sheets::SalesField::Kind::Number;
        f.number = v.get<double>();
    } else {
        text = v.dump();
        f.kind = sheets::SalesField::Kind::Text;
    }
    f.text = text;
    return f;
}

// A code: a string as it is; anything else reads as its JSON text, which names no code.
std::string code_of(const nlohmann::json& v) {
    return v.is_string() ? v.get<std::string>() : v.is_null() ? std::string() : v.dump();
}

const nlohmann::json& at(const nlohmann::json& line, std::size_t i) {
    static const nlohmann::json none;
    return line.is_array() && i < line.size() ? line[i] : none;
}

void check_lines(sheets::SalesChecker& checker, const nlohmann::json& lines, const char* list,
                 bool products, std::uint64_t order_base) {
    std::string date_text, value_text, extra_text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::json& line = lines[i];
        const std::uint64_t order = order_base + i + 1;
        auto where = [&](sheets::SalesChecker::Column) {
            return fmt::format("{}, linha {}", list, i + 1);
        };
        const std::size_t width = products ? 5 : 4;
        if (!line.is_array() || line.size() < width || line.size() > 5) {
            checker.problem(order, where(sheets::SalesChecker::Branch),
                            products ? "esperado [filial, loja, data, produto, quantidade]."
                                     : "esperado [filial, loja, data, realizado, cupons].");
            continue;
        }
        const std::string branch = code_of(at(line, 0)), store = code_of(at(line, 1));
        const sheets::SalesField date = field_of(at(line, 2), date_text);
        if (products) {
            const std::string product = code_of(at(line, 3));
            checker.product_line(order, branch, store, date, product,
                                 field_of(at(line, 4), value_text), where);
        } else {
            checker.day_line(order, branch, store, date, field_of(at(line, 3), value_text),
                             field_of(at(line, 4), extra_text), where);
        }
    }
}

wire::Date tomorrow(const CallContext& context) {
    return wire::Date(std::chrono::floor<std::chrono::days>(context.clock()) +
                      std::chrono::days(1));
}

const wire::FieldDef store_name{"NMLOJA", wire::FieldType::String, 50};
const wire::FieldDef sales_day{"DTVNDREAL", wire::FieldType::Date, 0};
const wire::FieldDef sales_value{"VRVNDREAL", wire::FieldType::Float, 0};
const wire::FieldDef receipts{"QTCUPOM", wire::FieldType::Integer, 0};
const wire::FieldDef sales_quantity{"QTVNDREAL", wire::FieldType::Float, 0};

} // namespace

MethodResult set_venda_realizada(Call& call) {
    Args a(call.method, call.params, {"dias", "produtos"}, 1);
    const nlohmann::json& days = call.params[0];
    static const nlohmann::json no_products = nlohmann::json::array();
    const nlohmann::json& products = a.has(1) ? call.params[1] : no_products;
    if (!days.is_array())
        a.fail(0, "esperada uma lista de dias");
    if (!products.is_array())
        a.fail(1, "esperada uma lista de produtos");
    const Identity* who = call.context.who;
    require_sales_write(who);
    const std::size_t lines = days.size() + products.size();
    const std::size_t limit = call.context.sales_lines_per_call;
    if (lines > limit)
        throw Refusal(fmt::format(
            "Chamada com {} linhas de vendas: o limite é de {} por chamada. Divida as vendas em "
            "chamadas de até {} linhas (por exemplo, uma por filial ou por semana); cada chamada "
            "grava à parte, e reenviar uma chamada não duplica nada.",
            lines, limit, limit));
    if (lines == 0)
        throw Refusal("Nenhuma venda na chamada: nada foi gravado.");
    const SalesWritten written = call.storage.with_connection([&](Connection& c) {
        require_schema(c);
        const StoredSalesCatalogue catalogue(
            c, [who](std::string_view branch) { return may_write_sales(who, branch); });
        sheets::SalesOptions options;
        options.latest = tomorrow(call.context);
        options.problem_limit = 50;
        sheets::SalesChecker checker(catalogue, options);
        check_lines(checker, days, "dias", false, 0);
        check_lines(checker, products, "produtos", true, std::uint64_t{1} << 40);
        const sheets::SalesLoad load = checker.finish();
        if (!load.accepted())
            throw Refusal("Vendas não gravadas; nada desta chamada foi gravado:\n" +
                          sheets::problem_report(load));
        return write_sales_load(c, catalogue, load, audit_stamp(call.context, call.method),
                                {std::string(call.method), ""});
    });
    call.note =
        fmt::format("carga {}: {} dias, {} produtos", written.load, written.days, written.products);
    return wire::DataPacket{{{"NRCARGA", wire::FieldType::String, 32},
                             {"QTDIAS", wire::FieldType::Integer, 0},
                             {"QTPRODUTOS", wire::FieldType::Integer, 0}},
                            {{written.load, static_cast<std::int64_t>(written.days),
                              static_cast<std::int64_t>(written.products)}}};
}

MethodResult get_venda_realizada(Call& call) {
    Args a(call.method, call.params, {"filial", "loja", "primeiro dia", "último dia"});
    const std::string branch = a.text(0, branch_size), store = a.text(1, store_size);
    const wire::Date first = a.date(2), last = a.date(3);
    require_branch(call.context.who, branch);
    Params p;
    p.text("F", branch).text("L", store).date("D1", first).date("D2", last);
    static const std::vector<wire::FieldDef> fields{field::branch, field::store, sales_day,
                                                    sales_value, receipts};
    call.storage.with_connection([&](Connection& c) {
        reply_rows(call, c,
                   "SELECT CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL, QTCUPOM FROM VNDREALLOJA"
                   " WHERE CDFILIAL = :F AND CDLOJA = :L AND DTVNDREAL BETWEEN :D1 AND :D2"
                   " ORDER BY DTVNDREAL",
                   p, fields);
    });
    return std::nullopt;
}

MethodResult get_vnd_real_prod_loja(Call& call) {
    Args a(call.method, call.params, {"filial", "loja", "dia do mês"});
    const std::string branch = a.text(0, branch_size), store = a.text(1, store_size);
    const wire::Date day = a.date(2);
    require_branch(call.context.who, branch);
    Params p;
    p.text("F", branch).text("L", store).date("D", day.year() / day.month() / std::chrono::day(1));
    static const std::vector<wire::FieldDef> fields{field::product, sales_quantity};
    call.storage.with_connection([&](Connection& c) {
        reply_rows(call, c,
                   "SELECT CDPRODUTO, QTVNDREAL FROM VNDREALPRODLOJA"
                   " WHERE CDFILIAL = :F AND CDLOJA = :L AND DTVNDREAL = :D ORDER BY CDPRODUTO",
                   p, fields);
    });
    return std::nullopt;
}

MethodResult get_acomp_obj_venda(Call& call) {
    Args a(call.method, call.params,
           {"filiais", "todas as filiais", "lojas", "todas as lojas", "mês", "até o dia"});
    Destination dest = Destination::from_args(a, 0);
    const wire::Date month = a.date(4), through = a.date(5);
    restrict_destination(call.context.who, dest);
    const wire::Date first = month.year() / month.month() / std::chrono::day(1);
    const wire::Date last = month.year() / month.month() / std::chrono::last;

    // The last day counted: the day before the month counts none, a day after it all.
    const wire::Date counted_until =
        through < first  ? wire::Date(std::chrono::sys_days(first) - std::chrono::days(1))
        : through > last ? last
                         : through;

    struct Store {
        std::string branch, store, name;
        wire::Attainment measure;
    };
    std::vector<Store> stores;
    call.storage.with_connection([&](Connection& c) {
        Params p;
        bind_destination(p, dest, c.engine());
        p.date("D1", first).date("D2", last).date("T", counted_until);
        // Summed where the rows are, one row per chosen store: the targets of the month, of the
        // days counted and the open days after them; the sales of the days counted, whether or
        // not the day has a target. wire::measure_totals makes the figures of these sums.
        const std::string query =
            destination_cte(c.engine(), dest) +
            "SELECT D.CDFILIAL, D.CDLOJA, L.NMLOJA, COALESCE(SUM(M.VRMETAVNDLOJ), 0),"
            " COALESCE(SUM(CASE WHEN M.DTMETAVNDLOJ <= :T THEN M.VRMETAVNDLOJ END), 0),"
            " COUNT(CASE WHEN M.DTMETAVNDLOJ > :T AND M.VRMETAVNDLOJ > 0 THEN 1 END),"
            " (SELECT COALESCE(SUM(V.VRVNDREAL), 0) FROM VNDREALLOJA V"
            " WHERE V.CDFILIAL = D.CDFILIAL AND V.CDLOJA = D.CDLOJA"
            " AND V.DTVNDREAL BETWEEN :D1 AND :T)"
            " FROM DEST D JOIN LOJA L ON L.CDFILIAL = D.CDFILIAL AND L.CDLOJA = D.CDLOJA"
            " LEFT JOIN METAVNDLOJA M ON M.CDFILIAL = D.CDFILIAL AND M.CDLOJA = D.CDLOJA"
            " AND M.DTMETAVNDLOJ BETWEEN :D1 AND :D2"
            " GROUP BY D.CDFILIAL, D.CDLOJA, L.NMLOJA";
        static const std::vector<wire::FieldDef> fields{
            field::branch,
            field::store,
            store_name,
            {"VRMETAMES", wire::FieldType::Float, 0},
            {"VRMETAATE", wire::FieldType::Float, 0},
            {"QTDIASABERTOS", wire::FieldType::Float, 0},
            {"VRREALATE", wire::FieldType::Float, 0}};
        c.scan(query, p, fields, [&](const RowView& r) {
            wire::MonthTotals t;
            t.month_target = r.number(3);
            t.target_to_date = r.number(4);
            t.remaining_open_days = static_cast<int>(r.number(5));
            t.actual_to_date = r.number(6);
            stores.push_back({std::string(r.text(0)), std::string(r.text(1)),
                              r.null(2) ? std::string() : std::string(r.text(2)),
                              wire::measure_totals(t)});
        });
    });
    // Worst first; a store without attainment yet (nothing targeted so far) last.
    std::sort(stores.begin(), stores.end(), [](const Store& x, const Store& y) {
        const auto& ax = x.measure.attainment;
        const auto& ay = y.measure.attainment;
        if (ax.has_value() != ay.has_value())
            return ax.has_value();
        if (ax && *ax != *ay)
            return *ax < *ay;
        return std::tie(x.branch, x.store) < std::tie(y.branch, y.store);
    });
    static const std::vector<wire::FieldDef> fields{field::branch,
                                                    field::store,
                                                    store_name,
                                                    {"VRMETAMES", wire::FieldType::Float, 0},
                                                    {"VRMETAATE", wire::FieldType::Float, 0},
                                                    {"VRREALATE", wire::FieldType::Float, 0},
                                                    {"PCATINGIDO", wire::FieldType::Float, 0},
                                                    {"VRPROJECAO", wire::FieldType::Float, 0},
                                                    {"PCPROJECAO", wire::FieldType::Float, 0},
                                                    {"VRNECESSARIO", wire::FieldType::Float, 0}};
    wire::PacketReplyWriter out = reply_writer(call, fields, stores.size());
    auto optional = [&](const std::optional<double>& v) {
        if (v)
            out.number(*v);
        else
            out.null();
    };
    for (const Store& s : stores) {
        out.begin_row();
        out.text(s.branch);
        out.text(s.store);
        out.text(s.name);
        out.number(s.measure.month_target);
        out.number(s.measure.target_to_date);
        out.number(s.measure.actual_to_date);
        optional(s.measure.attainment);
        out.number(s.measure.projection);
        optional(s.measure.projected_attainment);
        optional(s.measure.needed_per_day);
    }
    out.end();
    return std::nullopt;
}

} // namespace objv::server
