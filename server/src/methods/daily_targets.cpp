// getObjVenda, SetObjVenda, getSugereDia, getConfereDia: one sales value per store and day.
#include "access/access.hpp"
#include "methods/args.hpp"
#include "methods/change_set_writer.hpp"
#include "methods/columns.hpp"
#include "methods/errors.hpp"
#include "methods/methods.hpp"
#include "storage/sql.hpp"

#include "objv/wire/json.hpp"

#include <fmt/format.h>

namespace objv::server {

const TableWriter& daily_table() {
    static const TableWriter writer(TableSpec{
        "METAVNDLOJA",
        {{"CDFILIAL", wire::FieldType::String, branch_size, true},
         {"CDLOJA", wire::FieldType::String, store_size, true},
         {"DTMETAVNDLOJ", wire::FieldType::Date, 0, true},
         {"VRMETAVNDLOJ", wire::FieldType::Float, 0, false}},
        {{"SELECT COUNT(*) FROM LOJA WHERE CDFILIAL = :CDFILIAL AND CDLOJA = :CDLOJA",
          {"CDFILIAL", "CDLOJA"},
          msg::store_not_found}},
        msg::day_exists,
    });
    return writer;
}

namespace {

// Branch, store and a date range: the arguments of the two range reads.
struct StoreRange {
    std::string branch, store;
    wire::Date first, last;
};

StoreRange read_store_range(const Call& call) {
    Args a(call.method, call.params, {"filial", "loja", "primeiro dia", "último dia"});
    StoreRange r{a.text(0, branch_size), a.text(1, store_size), a.date(2), a.date(3)};
    require_branch(call.context.who, r.branch);
    return r;
}

Params range_params(const StoreRange& r) {
    Params p;
    p.text("F", r.branch).text("L", r.store).date("D1", r.first).date("D2", r.last);
    return p;
}

} // namespace

MethodResult get_obj_venda(Call& call) {
    static const std::vector<wire::FieldDef> stored{field::branch, field::store, field::date,
                                                    field::value};
    static const std::vector<wire::FieldDef> stored_days{field::date, field::value};
    static const wire::PacketFields shown(
        {field::branch, field::store, field::date, field::day, field::value});
    static const std::string month = " FROM METAVNDLOJA WHERE CDFILIAL = :F AND CDLOJA = :L"
                                     " AND DTMETAVNDLOJ BETWEEN :D1 AND :D2 ORDER BY DTMETAVNDLOJ";
    static const std::string query = "SELECT CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ" + month;
    static const std::string query_days = "SELECT DTMETAVNDLOJ, VRMETAVNDLOJ" + month;
    const StoreRange r = read_store_range(call);
    // Written as read: the rows of a month are the whole reply, and making values of them
    // first cost more than reading them.
    wire::PacketReplyWriter out = reply_writer(call, shown, 31);
    const auto day_and_value = [&](const RowView& row, std::size_t at) {
        if (row.null(at)) {
            out.null();
            out.null();
        } else {
            const wire::Date date = row.date(at);
            out.date(date);
            // The screen shows the day of the month as its own column.
            const unsigned d = static_cast<unsigned>(date.day());
            const char day[2] = {static_cast<char>('0' + d / 10), static_cast<char>('0' + d % 10)};
            out.text(std::string_view(day, 2));
        }
        row.null(at + 1) ? out.null() : out.number(row.number(at + 1));
    };
    call.storage.with_connection([&](Connection& c) {
        if (c.engine().texts_compare_by_bytes()) {
            // Each row's branch and store are then the ones asked for, byte for byte: reading
            // them back was a sixth of the call. (Elsewhere equal texts may differ, as in
            // trailing spaces on Firebird.)
            const wire::QuotedText branch(r.branch), store(r.store);
            return c.scan(query_days, range_params(r), stored_days, [&](const RowView& row) {
                out.begin_row();
                out.text(branch);
                out.text(store);
                day_and_value(row, 0);
            });
        }
        c.scan(query, range_params(r), stored, [&](const RowView& row) {
            out.begin_row();
            for (std::size_t k = 0; k < 2; ++k)
                row.null(k) ? out.null() : out.text(row.text(k));
            day_and_value(row, 2);
        });
    });
    out.end();
    return std::nullopt;
}

MethodResult set_obj_venda(Call& call) {
    Args a(call.method, call.params, {"alterações"});
    const auto changes = read_changes(daily_table().spec(), a.change_set(0), a, 0);
    require_changes(call.context.who, changes);
    write_changes(call.storage, daily_table(), changes, audit_stamp(call.context, call.method));
    return std::nullopt;
}

MethodResult get_sugere_dia(Call& call) {
    const StoreRange r = read_store_range(call);
    // Ascending: the screen suggests the day after the last date it reads.
    static const std::vector<wire::FieldDef> fields{field::date};
    call.storage.with_connection([&](Connection& c) {
        reply_rows(call, c,
                   "SELECT DTMETAVNDLOJ FROM METAVNDLOJA"
                   " WHERE CDFILIAL = :F AND CDLOJA = :L"
                   " AND DTMETAVNDLOJ BETWEEN :D1 AND :D2 ORDER BY DTMETAVNDLOJ",
                   range_params(r), fields);
    });
    return std::nullopt;
}

MethodResult get_confere_dia(Call& call) {
    Args a(call.method, call.params, {"filial", "loja", "data"});
    Params p;
    const std::string branch = a.text(0, branch_size);
    p.text("F", branch).text("L", a.text(1, store_size)).date("D", a.date(2));
    require_branch(call.context.who, branch);
    return call.storage.with_connection([&](Connection& c) {
        return c.fetch_packet("SELECT DTMETAVNDLOJ FROM METAVNDLOJA"
                              " WHERE CDFILIAL = :F AND CDLOJA = :L AND DTMETAVNDLOJ = :D",
                              std::move(p), {field::date});
    });
}

} // namespace objv::server
