// Import of daily targets: the file checked against the database, then written in one go.
#include "objv/server/target_files.hpp"

#include "columns.hpp"
#include "paged_rows.hpp"
#include "schema.hpp"
#include "storage.hpp"

#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace objv::server {

namespace {

// Rows per INSERT: four values each, well under the bound-parameter limits of both backends.
constexpr std::size_t insert_batch = 250;

std::string store_key(std::string_view branch, std::string_view store) {
    std::string k(branch);
    k.push_back('\0');
    k.append(store);
    return k;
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

    void stored_targets(sheets::Date first, sheets::Date last,
                        const std::function<void(std::uint32_t, sheets::Date)>& fn) const override {
        static const std::vector<wire::FieldDef> fields{field::branch, field::store, field::date};
        Params p;
        p.date("D1", first).date("D2", last);
        for_each_row_paged(
            c_,
            "SELECT M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ FROM METAVNDLOJA M"
            " WHERE M.DTMETAVNDLOJ BETWEEN :D1 AND :D2",
            "M.CDFILIAL, M.CDLOJA, M.DTMETAVNDLOJ",
            {std::string(), std::string(),
             wire::Date{std::chrono::year(1), std::chrono::January, std::chrono::day(1)}},
            p, fields, [&](const wire::Row& r) {
                auto id = find_store(std::get<std::string>(r[0]), std::get<std::string>(r[1]));
                if (id)
                    fn(*id, std::get<wire::Date>(r[2]));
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

// Firebird has no ON CONFLICT: a MERGE of the rows as a derived table does the same.
std::string merge_text(std::size_t rows) {
    std::string text = "MERGE INTO METAVNDLOJA M USING (";
    for (std::size_t i = 0; i < rows; ++i)
        text += fmt::format("{}SELECT :F{} AS CDFILIAL, :L{} AS CDLOJA, :D{} AS DTMETAVNDLOJ,"
                            " :V{} AS VRMETAVNDLOJ FROM RDB$DATABASE",
                            i == 0 ? "" : " UNION ALL ", i, i, i, i);
    return text + ") S ON M.CDFILIAL = S.CDFILIAL AND M.CDLOJA = S.CDLOJA"
                  " AND M.DTMETAVNDLOJ = S.DTMETAVNDLOJ"
                  " WHEN MATCHED THEN UPDATE SET VRMETAVNDLOJ = S.VRMETAVNDLOJ"
                  " WHEN NOT MATCHED THEN INSERT (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                  " VALUES (S.CDFILIAL, S.CDLOJA, S.DTMETAVNDLOJ, S.VRMETAVNDLOJ)";
}

// "INSERT … VALUES (…), (…)" for `rows` rows; with `replace`, a stored target takes the new
// value instead of failing the statement.
std::string insert_text(Dialect d, std::size_t rows, bool replace) {
    if (replace && d == Dialect::InterBase)
        return merge_text(rows);
    std::string text =
        "INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ) VALUES ";
    for (std::size_t i = 0; i < rows; ++i)
        text += fmt::format("{}(:F{}, :L{}, :D{}, :V{})", i == 0 ? "" : ", ", i, i, i, i);
    if (replace)
        text += " ON CONFLICT (CDFILIAL, CDLOJA, DTMETAVNDLOJ)"
                " DO UPDATE SET VRMETAVNDLOJ = excluded.VRMETAVNDLOJ";
    return text;
}

std::uint64_t write_rows(Connection& c, const StoredCatalogue& catalogue,
                         const std::vector<sheets::DailyRow>& rows, bool replace) {
    const std::string full = insert_text(c.dialect(), insert_batch, replace);
    struct Names {
        std::string branch, store, date, value;
    };
    std::vector<Names> names;
    for (std::size_t i = 0; i < insert_batch; ++i)
        names.push_back({fmt::format("F{}", i), fmt::format("L{}", i), fmt::format("D{}", i),
                         fmt::format("V{}", i)});
    std::uint64_t written = 0;
    for (std::size_t at = 0; at < rows.size(); at += insert_batch) {
        const std::size_t n = std::min(insert_batch, rows.size() - at);
        Params p;
        for (std::size_t i = 0; i < n; ++i) {
            const sheets::DailyRow& r = rows[at + i];
            const auto& [branch, store] = catalogue.store(r.store);
            p.text(names[i].branch, branch)
                .text(names[i].store, store)
                .date(names[i].date, sheets::day_to_date(r.day))
                .real(names[i].value, r.value);
        }
        c.execute(n == insert_batch ? full : insert_text(c.dialect(), n, replace), p);
        written += n;
    }
    return written;
}

} // namespace

ImportOutcome import_daily_targets(const std::string& db_url, const ImportRequest& request) {
    Storage storage(db_url, 1);
    return storage.with_connection([&](Connection& c) {
        require_schema(c);
        ImportOutcome out;
        // Reading and checking a large file takes seconds: it is done before the write
        // transaction, so that other writers do not wait for it.
        StoredCatalogue catalogue(c, request.may_write);
        out.checked = sheets::read_daily_targets(request.path, catalogue, request.options);
        if (!out.checked.accepted() || request.dry_run)
            return out;
        WriteTransaction tx(c);
        // When sign-in and audit batches exist, the batch record of this import belongs here,
        // inside the same transaction as its rows.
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
        tx.commit();
        return out;
    });
}

} // namespace objv::server
