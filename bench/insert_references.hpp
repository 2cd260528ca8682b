// The references of the single-insert drivers: the database's own client library writing what
// one stored SetObjVenda writes, as fast as it can, beside the server in the same run.
//
// - SQLite: one connection (SQLite has one writer at a time) on the server's file with the
//   server's WAL and synchronous setting, one transaction per row, a statement prepared once;
//   `audited` also writes the row's audit row in the same transaction, as a stored call does.
// - PostgreSQL: N connections at once (N: the server's connections that calls can use at the
//   same time), each running the server's own single-insert statement (the row and its audit
//   row as one statement, its text and values made by the server's own code), prepared once.
#pragma once

#include "methods/audit.hpp"
#include "methods/change_set_writer.hpp"

#include "objv/server/database.hpp"
#include "objv/wire/json.hpp"

#include <libpq-fe.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace objv::bench {

// What a reference wrote: rows, over how long, and the time of each transaction (ms, sorted).
struct ReferenceRun {
    long long rows = 0;
    double seconds = 0;
    std::vector<double> latencies;
    double rate() const { return seconds > 0 ? static_cast<double>(rows) / seconds : 0; }
};

// The ISO text of day `n` counted from 2000-01-01.
inline std::string iso_day_from_2000(long long n) {
    const auto day = std::chrono::sys_days(std::chrono::year{2000} / 1 / 1) + std::chrono::days(n);
    return wire::format_iso_date(wire::Date{day});
}

// Up to `rows` one-row transactions on SQLite, stopping after `seconds` (0: no limit), on
// days from `first_day`: store "1", or with `audited` store "2" and each row's audit row.
inline ReferenceRun sqlite_reference(const std::string& path, bool full, long long rows,
                                     long long first_day, bool audited, double seconds = 0) {
    using namespace sqlite_api;
    using clock_type = std::chrono::steady_clock;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("raw: cannot open the file");
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    for (const char* pragma : {"PRAGMA busy_timeout = 10000", "PRAGMA journal_mode = WAL",
                               full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL",
                               "PRAGMA foreign_keys = ON"})
        sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
    auto prepare = [&](const char* text) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db, text, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("raw: ") + sqlite3_errmsg(db));
        return std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>(st, sqlite3_finalize);
    };
    auto begin = prepare("BEGIN IMMEDIATE");
    auto commit = prepare("COMMIT");
    const std::string insert_text =
        std::string("INSERT INTO METAVNDLOJA (CDFILIAL, CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ)"
                    " VALUES ('0001', '") +
        (audited ? "2" : "1") + "', ?, ?)";
    auto insert = prepare(insert_text.c_str());
    auto audit = prepare("INSERT INTO AUDITMETAVND (DTAUDIT, CDUSUARIO, NMMETODO, CDOPERACAO,"
                         " CDFILIAL, CDLOJA, DTMETAVNDLOJ, CDPRODUTO, VRANTERIOR, VRNOVO, NRLOTE)"
                         " VALUES ('2027-01-03 12:00:00', NULL, 'SetObjVenda', 'I', '0001', '2',"
                         " ?, NULL, NULL, ?, NULL)");
    auto step = [&](sqlite3_stmt* st) {
        if (sqlite3_step(st) != SQLITE_DONE)
            throw std::runtime_error(std::string("raw: ") + sqlite3_errmsg(db));
        sqlite3_reset(st);
    };
    ReferenceRun run;
    const auto start = clock_type::now();
    const auto until = start + std::chrono::duration<double>(seconds > 0 ? seconds : 1e9);
    for (long long n = 0; n < rows && clock_type::now() < until; ++n) {
        const std::string day = iso_day_from_2000(first_day + n);
        const auto t0 = clock_type::now();
        step(begin.get());
        sqlite3_bind_text(insert.get(), 1, day.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert.get(), 2, 1.0 * static_cast<double>(n));
        step(insert.get());
        if (audited) {
            sqlite3_bind_text(audit.get(), 1, day.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(audit.get(), 2, 1.0 * static_cast<double>(n));
            step(audit.get());
        }
        step(commit.get());
        run.latencies.push_back(
            std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
        ++run.rows;
    }
    run.seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    std::sort(run.latencies.begin(), run.latencies.end());
    return run;
}

// A statement text with SOCI's ":NAME" parameters, as libpq takes it ("$1", "$2", … in the
// order they appear, a name used twice sent twice, as SOCI does), and the names in that order.
inline std::string positional_text(const std::string& text, std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool starts = text[i] == ':' && i + 1 < text.size() &&
                            (std::isalpha(static_cast<unsigned char>(text[i + 1])) != 0) &&
                            (i == 0 || text[i - 1] != ':');
        if (!starts) {
            out += text[i];
            continue;
        }
        std::size_t j = i + 1;
        while (j < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[j])) != 0 || text[j] == '_'))
            ++j;
        names.push_back(text.substr(i + 1, j - i - 1));
        out += "$" + std::to_string(names.size());
        i = j - 1;
    }
    return out;
}

// A bound value as libpq takes it: a text.
inline std::string value_text(const server::Params::Entry& e) {
    switch (e.kind) {
    case server::Params::Kind::Text:
        return e.text;
    case server::Params::Kind::Integer:
        return std::to_string(e.integer);
    case server::Params::Kind::Real:
        break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", e.real);
    return text;
}

// The most rows one connection of postgresql_reference writes: runs that start
// reference_day_span days apart never meet (and stay inside the years the server takes).
inline constexpr long long reference_day_span = 100'000;

// `connections` libpq connections at once, each running the server's single-insert statement
// for SetObjVenda (the row and its audit row) until `seconds` have passed or it wrote
// reference_day_span rows. Connection k writes to store k + 1 of branch "0001" (there must be
// at least `connections` stores) on the days from `first_day`.
inline ReferenceRun postgresql_reference(const std::string& url, int connections, int stores,
                                         long long first_day, double seconds) {
    if (connections > stores)
        throw std::invalid_argument("the reference needs a store for each connection");
    using clock_type = std::chrono::steady_clock;
    const server::TableWriter& table = server::daily_table();
    // The row and its audit row as one statement: what a stored call writes, without the
    // approval check the server makes in the same transaction.
    const server::Engine& pg = server::engine_of(wire::EngineKind::PostgreSQL);
    std::vector<std::string> names;
    const std::string text =
        positional_text(*pg.with_insert(table.texts(pg).insert, server::audit_target_change_text()),
                        names);
    std::vector<ReferenceRun> runs(static_cast<std::size_t>(connections));
    std::vector<std::string> failures(static_cast<std::size_t>(connections));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    const auto work = [&](int k) {
        ReferenceRun& run = runs[static_cast<std::size_t>(k)];
        std::unique_ptr<PGconn, void (*)(PGconn*)> conn(
            PQconnectdb(server::postgresql_conninfo(url).c_str()), PQfinish);
        auto check = [&](PGresult* r) {
            std::unique_ptr<PGresult, void (*)(PGresult*)> res(r, PQclear);
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                throw std::runtime_error(std::string("raw: ") + PQerrorMessage(conn.get()));
        };
        if (PQstatus(conn.get()) != CONNECTION_OK)
            throw std::runtime_error(std::string("raw: ") + PQerrorMessage(conn.get()));
        // The server's pooled sessions keep generic plans; so does the reference.
        check(PQexec(conn.get(), "SET plan_cache_mode = force_generic_plan"));
        check(PQprepare(conn.get(), "ins", text.c_str(), static_cast<int>(names.size()), nullptr));
        const server::AuditStamp stamp{std::nullopt, "SetObjVenda", "2027-01-03 12:00:00"};
        const std::string store = std::to_string(k + 1);
        ++ready;
        while (!go)
            std::this_thread::yield();
        const auto start = clock_type::now();
        const auto until = start + std::chrono::duration<double>(seconds);
        std::vector<std::string> values(names.size());
        std::vector<const char*> pointers(names.size());
        for (long long n = 0; n < reference_day_span && clock_type::now() < until; ++n) {
            const auto t0 = clock_type::now();
            const server::TableChange change{
                wire::Change::Op::Insert,
                {},
                {std::string("0001"), store,
                 wire::Date{std::chrono::sys_days(std::chrono::year{2000} / 1 / 1) +
                            std::chrono::days(first_day + n)},
                 1000.0 + static_cast<double>(n)}};
            const server::Params p = server::single_insert_params(table, change, stamp);
            for (std::size_t i = 0; i < names.size(); ++i) {
                pointers[i] = nullptr;
                for (const server::Params::Entry& e : p.entries())
                    if (e.name == names[i] && e.ind != soci::i_null) {
                        values[i] = value_text(e);
                        pointers[i] = values[i].c_str();
                    }
            }
            check(PQexecPrepared(conn.get(), "ins", static_cast<int>(names.size()), pointers.data(),
                                 nullptr, nullptr, 0));
            run.latencies.push_back(
                std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
            ++run.rows;
        }
        run.seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    };
    std::vector<std::thread> threads;
    for (int k = 0; k < connections; ++k)
        threads.emplace_back([&, k] {
            try {
                work(k);
            } catch (const std::exception& e) {
                failures[static_cast<std::size_t>(k)] = e.what();
                ++ready;
            }
        });
    while (ready < connections)
        std::this_thread::yield();
    go = true;
    for (auto& t : threads)
        t.join();
    ReferenceRun all;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        if (!failures[k].empty())
            throw std::runtime_error(failures[k]);
        all.rows += runs[k].rows;
        all.seconds = std::max(all.seconds, runs[k].seconds);
        all.latencies.insert(all.latencies.end(), runs[k].latencies.begin(),
                             runs[k].latencies.end());
    }
    std::sort(all.latencies.begin(), all.latencies.end());
    return all;
}

} // namespace objv::bench
