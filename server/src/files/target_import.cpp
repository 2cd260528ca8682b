// Import of daily targets: the file checked against the database, then written in one go, as
// one batch that undoes it (target_batches.hpp).
#include "files/target_import.hpp"

#include "access/access.hpp"
#include "methods/columns.hpp"
#include "methods/target_batches.hpp"
#include "methods/transfer_batches.hpp"
#include "storage/paged_rows.hpp"
#include "storage/schema.hpp"
#include "storage/storage.hpp"
#include "approval/month_lock.hpp"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace objv::server {

namespace {

// Rows per INSERT: four values each, well under the bound-parameter limits of every engine.
constexpr std::size_t insert_batch = 250;

std::string store_key(std::string_view branch, std::string_view store) {
    std::string k(branch);
    k.push_back('\0');
    k.append(store);
    return k;
}

// A stored value as the checks compare it; a target stored without a value counts as none
// (NaN equals no value a file can hold).
double stored_value(const wire::Value& v) {
    if (const double* d = std::get_if<double>(&v))
        return *d;
    if (const std::int64_t* i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    return std::nan("");
}

// The branches and stores of the database, loaded once (a chain has thousands of stores, not
// millions), and the targets already stored, read when the checks ask for them.
class StoredCatalogue : public sheets::Catalogue {
public:
    StoredCatalogue(Connection& c, std::function<bool(std::string_view)> may_write)
        : c_(c), may_write_(std::move(may_write)) {
        static const std::vector<wire::FieldDef> branch_fields{field::branch};
        for (const wire::Row& r :
             c.fetch_packet("SELECT CDFILIAL FROM FILIAL", Params(), branch_fields).rows)
            branches_.insert(std::get<std::string>(r[0]));
        static const std::vector<wire::FieldDef> store_fields{field::branch, field::store};
        for (const wire::Row& r :
             c.fetch_packet("SELECT CDFILIAL, CDLOJA FROM LOJA", Params(), store_fields).rows) {
            const auto& b = std::get<std::string>(r[0]);
            const auto& s = std::get<std::string>(r[1]);
            ids_.emplace(store_key(b, s), static_cast<std::uint32_t>(stores_.size()));
            stores_.push_back({b, s});
        }
    }

    bool branch_exists(std::string_view branch) const override {
        return branches_.count(std::string(branch)) > 0;
    }

    std::optional<std::uint32_t> find_store(std::string_view branch,
                                            std::string_view store) const override {
        auto it = ids_.find(store_key(branch, store));
        if (it == ids_.end())
            return std::nullopt;
        return it->second;
    }

    bool may_write(std::string_view branch) const override {
        return !may_write_ || may_write_(branch);
    }

    void stored_targets(
        sheets::Date first, sheets::Date last,
        const std::function<void(std::uint32_t, sheets::Date, double)>& fn) const override {
        static const std::vector<wire::FieldDef> fields{field::branch, field::store, field::date,
                                                        field::value};
        Params p;
        p.date("D1", first).date("D2", last);
        for_each_row_paged(
            c_,
            "SELECT M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ, M.VRMETAVNDLOJ FROM METAVNDLOJA M"
            " WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2",
            "M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ",
            {std::string(), std::string(),
             wire::Date{std::chrono::year(1), std::chrono::January, std::chrono::day(1)}},
            p, fields, [&](const wire::Row& r) {
                auto id = find_store(std::get<std::string>(r[0]), std::get<std::string>(r[1]));
                if (id)
                    fn(*id, std::get<wire::Date>(r[2]), stored_value(r[3]));
            });
    }

    const std::pair<std::string, std::string>& store(std::uint32_t id) const { return stores_[id]; }

private:
    Connection& c_;
    std::function<bool(std::string_view)> may_write_;
    std::unordered_set<std::string> branches_;
    std::unordered_map<std::string, std::uint32_t> ids_;
    std::vector<std::pair<std::string, std::string>> stores_;
};

// "INSERT … VALUES (…), (…)" for `rows` rows; with `replace`, a stored target takes the new
// value instead of failing the statement.
std::string insert_text(const Engine& e, std::size_t rows, bool replace) {
    if (replace)
        return e.upsert_rows("METAVNDLOJA",
                             {{"CDFILIAL", "F", true},
                              {"CDLOJA", "L", true},
                              {"DTMETAVNDLOJ", "D", true},
                              {"VRMETAVNDLOJ", "V", false}},
                             rows);
    std::string text =
        "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ) VALUES ";
    for (std::size_t i = 0; i < rows; ++i)
        text += fmt::format("{}(:F{}, :L{}, :D{}, :V{})", i == 0 ? "" : ", ", i, i, i, i);
    return text;
}

std::uint64_t write_rows(Connection& c, const StoredCatalogue& catalogue,
                         const std::vector<sheets::DailyRow>& rows, bool replace) {
    const std::string full = insert_text(c.engine(), insert_batch, replace);
    // The names of a statement of n rows, with empty values to be set in place.
    auto blank = [](std::size_t n) {
        Params p;
        for (std::size_t i = 0; i < n; ++i)
            p.text(fmt::format("F{}", i), "")
                .text(fmt::format("L{}", i), "")
                .text(fmt::format("D{}", i), "")
                .real(fmt::format("V{}", i), 0.0);
        return p;
    };
    // One set of names for every full statement, its values changed in place.
    Params values = blank(insert_batch);
    auto set = [&](Params& p, std::size_t i, const sheets::DailyRow& r) {
        const auto& [branch, store] = catalogue.store(r.store);
        p.entry(4 * i).text = branch;
        p.entry(4 * i + 1).text = store;
        p.entry(4 * i + 2).text = wire::format_iso_date(sheets::day_to_date(r.day));
        p.entry(4 * i + 3).real = r.value;
    };
    std::uint64_t written = 0;
    for (std::size_t at = 0; at < rows.size(); at += insert_batch) {
        const std::size_t n = std::min(insert_batch, rows.size() - at);
        if (n == insert_batch) {
            for (std::size_t i = 0; i < n; ++i)
                set(values, i, rows[at + i]);
            c.execute(full, values);
        } else {
            Params tail = blank(n);
            for (std::size_t i = 0; i < n; ++i)
                set(tail, i, rows[at + i]);
            c.execute(insert_text(c.engine(), n, replace), tail);
        }
        written += n;
    }
    return written;
}

// The store-months the rows fall in, each with the days of its rows.
std::vector<StoreMonth> months_of(const StoredCatalogue& catalogue,
                                  const std::vector<sheets::DailyRow>& rows) {
    std::unordered_map<std::uint64_t, std::int64_t> days; // store number, then year * 12 + month
    std::vector<std::uint64_t> order;
    // Files come sorted by store and day, mostly: a row of the same store-month as the one
    // before it costs no look-up.
    std::int64_t* last = nullptr;
    std::uint32_t last_store = 0;
    std::int32_t last_first = 0, last_end = 0; // days since 1970 of that month, end exclusive
    for (const sheets::DailyRow& r : rows) {
        if (last && r.store == last_store && r.day >= last_first && r.day < last_end) {
            *last |= std::int64_t{1} << (r.day - last_first);
            continue;
        }
        const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{r.day}}};
        const auto month = static_cast<std::uint64_t>(static_cast<int>(ymd.year()) * 12 +
                                                      static_cast<int>(unsigned(ymd.month())) - 1);
        const std::uint64_t key = (std::uint64_t{r.store} << 32) | month;
        auto [it, added] = days.try_emplace(key, 0);
        if (added)
            order.push_back(key);
        it->second |= std::int64_t{1} << (unsigned(ymd.day()) - 1);
        last = &it->second;
        last_store = r.store;
        last_first = r.day - static_cast<std::int32_t>(unsigned(ymd.day())) + 1;
        last_end = static_cast<std::int32_t>(
            std::chrono::sys_days{std::chrono::year_month_day_last{
                                      ymd.year(), std::chrono::month_day_last{ymd.month()}}}
                .time_since_epoch()
                .count() +
            1);
    }
    std::vector<StoreMonth> out;
    out.reserve(order.size());
    for (std::uint64_t key : order) {
        const auto& [branch, store] = catalogue.store(static_cast<std::uint32_t>(key >> 32));
        const auto month = static_cast<int>(key & 0xffffffffu);
        out.push_back({branch, store,
                       wire::Date{std::chrono::year{month / 12} /
                                  std::chrono::month{static_cast<unsigned>(month % 12 + 1)} /
                                  std::chrono::day{1}},
                       days[key]});
    }
    return out;
}

} // namespace

ImportOutcome import_daily_targets(Storage& storage, const ImportRequest& request,
                                   const Identity* who, const AuditStamp& stamp) {
    require_write(who);
    return storage.with_connection([&](Connection& c) {
        require_schema(c);
        ImportOutcome out;
        // The person's own restriction (a shell's single branch) and the user's branches: a
        // line of any other branch is a problem of the file.
        auto may_write = [&request, who](std::string_view branch) {
            return (!request.may_write || request.may_write(branch)) &&
                   may_write_branch(who, branch);
        };
        // Reading and checking a large file takes seconds: it is done before the write
        // transaction, so that other writers do not wait for it.
        StoredCatalogue catalogue(c, may_write);
        out.checked = sheets::read_daily_targets(request.path, catalogue, request.options);
        // A file without lines writes nothing and keeps no batch.
        if (!out.checked.accepted() || request.dry_run || out.checked.rows.empty())
            return out;
        WriteTransaction tx(c);
        // Plans, transfers and undoing take the same lock: the batch's days cannot change
        // between its bookkeeping and its rows.
        lock_daily_targets(c);
        const std::vector<StoreMonth> months = months_of(catalogue, out.checked.rows);
        require_open_months(c, months);
        TargetBatchWriter batch(c, stamp, new_batch_id());
        batch.add_store_months(months);
        // Without "substituir" no line's day holds a target (the checks saw to it, and the key
        // refuses one stored since), so there is nothing to keep.
        if (request.options.replace)
            batch.keep_replaced_rows();
        try {
            out.written = write_rows(c, catalogue, out.checked.rows, request.options.replace);
        } catch (const soci::soci_error& e) {
            // Someone stored one of these targets, or removed a store, after the checks.
            if (is_constraint_violation(e))
                throw std::runtime_error(
                    "Outro usuário alterou objetivos ou lojas do arquivo durante a importação; "
                    "nada foi gravado. Importe o arquivo de novo.");
            throw;
        }
        wire::Date first = months.front().first;
        for (const StoreMonth& m : months)
            first = std::min(first, m.first);
        batch.close(audit_op::import, static_cast<long long>(out.written), 0, first);
        tx.commit();
        out.batch = batch.id();
        return out;
    });
}

ImportOutcome import_daily_targets(const std::string& db_url, const ImportRequest& request) {
    Storage storage(db_url, 1);
    // Straight on the database (administrators, the embedded server's shells): every branch,
    // recorded under the name the caller gives.
    AuditStamp stamp = audit_stamp(CallContext{}, request.method);
    if (!request.user.empty())
        stamp.user = request.user;
    return import_daily_targets(storage, request, nullptr, stamp);
}

} // namespace objv::server
