// objvenda-server event: the events that move sales, kept in EVENTOVND.
#include "objv/server/forecast_admin.hpp"

#include "storage/sql.hpp"
#include "storage/storage.hpp"
#include "methods/transfer_batches.hpp"

#include "objv/wire/text.hpp"

#include <fmt/format.h>

#include <charconv>
#include <fstream>
#include <stdexcept>

namespace objv::server::admin {

namespace {

// Turns a missing parse result into an error that quotes the text, so callers always get a real
// date.
wire::Date iso_date(const std::string& text) {
    const auto d = wire::parse_iso_date(text);
    if (!d)
        throw std::runtime_error("Data inválida (esperado AAAA-MM-DD): " + text);
    return *d;
}

// Checks the event and writes it in the caller's transaction; returns its code.
std::string insert_event(Connection& c, const Event& e) {
    // Every check runs before the INSERT, and each failure is a runtime_error, the type
    // import_events catches to add the line number. A one-day event has equal dates and passes.
    const wire::Date first = iso_date(e.first), last = iso_date(e.last);
    if (std::chrono::sys_days{last} < std::chrono::sys_days{first})
        throw std::runtime_error("O último dia do evento é anterior ao primeiro.");
    // Written as a negated range so that NaN, for which both comparisons are false, is rejected
    // too. Both ends are allowed: -100 means closed.
    if (!(e.effect_percent >= -100 && e.effect_percent <= 1000))
        throw std::runtime_error("Efeito do evento deve estar entre -100 e 1000 %.");
    // The limit of 60 matches the width list_events reads DSEVENTO with; change them together.
    if (e.name.empty() || e.name.size() > 60)
        throw std::runtime_error("Descrição do evento deve ter de 1 a 60 caracteres.");
    Params b;
    b.text("F", e.branch);
    if (c.fetch_count("SELECT COUNT(*) FROM FILIAL WHERE CDFILIAL = :F", b) == 0)
        throw std::runtime_error("Filial não cadastrada: " + e.branch);
    // An empty store means the whole branch, so there is no LOJA row to look for.
    if (!e.store.empty()) {
        Params s;
        s.text("F", e.branch).text("L", e.store);
        if (c.fetch_count("SELECT COUNT(*) FROM LOJA WHERE CDFILIAL = :F AND CDLOJA = :L", s) == 0)
            throw std::runtime_error("Loja não cadastrada: " + e.branch + "/" + e.store);
    }
    const std::string code = new_batch_id();
    Params p;
    // The empty store is stored as NULL, not as an empty string: store_events joins on CDLOJA IS
    // NULL to reach every store of the branch, and list_events shows it as "*".
    p.text("C", code)
        .text("F", e.branch)
        .value("L", e.store.empty() ? wire::Value{} : wire::Value{e.store})
        .date("D1", first)
        .date("D2", last)
        .real("P", e.effect_percent)
        .text("N", e.name);
    c.execute("INSERT INTO EVENTOVND (CDEVENTO, CDFILIAL, CDLOJA, DTINICIO, DTFIM, PCEFEITO,"
              " DSEVENTO) VALUES (:C, :F, :L, :D1, :D2, :P, :N)",
              p);
    return code;
}

// Starts with one empty field and opens another at each semicolon, so "0001;;x" gives three fields
// with the middle one empty. There is no quoting: a semicolon inside a description makes an extra
// field, which import_events refuses by its count.
std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (char ch : line)
        if (ch == ';')
            out.emplace_back();
        else
            out.back() += ch;
    for (std::string& f : out)
        f = std::string(wire::trim(f));
    return out;
}

} // namespace

std::string add_event(const std::string& db, const Event& e) {
    Storage storage(db, 1);
    return storage.with_connection([&](Connection& c) {
        WriteTransaction tx(c);
        std::string code = insert_event(c, e);
        tx.commit();
        return code;
    });
}

// Works in two passes: the whole file is parsed into memory first, then the database is opened and
// the events are inserted. A malformed line therefore stops the import before any connection
// exists. Returns the number of events inserted, 0 for a file with no data lines.
long long import_events(const std::string& db, const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("Arquivo não encontrado: " + path);
    std::vector<std::pair<int, Event>> events;
    std::string line;
    // The number counts blank and header lines as well, so an error names the line as a text
    // editor shows it.
    for (int number = 1; std::getline(in, line); ++number) {
        // getline leaves the carriage return of a Windows line ending in place.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (wire::trim(line).empty() || (number == 1 && wire::lower(line.substr(0, 6)) == "filial"))
            continue;
        const std::vector<std::string> f = split_fields(line);
        if (f.size() != 6)
            throw std::runtime_error(fmt::format(
                "Linha {}: esperados 6 campos (filial;loja;início;fim;efeito;descrição).", number));
        // Works on a copy so the error message can quote the field as typed. "-12,5" becomes
        // -12.5, while "1.234,5" becomes "1.234.5" and is refused below.
        std::string effect = f[4];
        for (char& ch : effect)
            if (ch == ',')
                ch = '.';
        double v = 0;
        const auto [end, ec] = std::from_chars(effect.data(), effect.data() + effect.size(), v);
        // from_chars stops at the first character it cannot use, so the end is compared too;
        // otherwise "10%" would pass as 10.
        if (ec != std::errc() || end != effect.data() + effect.size())
            throw std::runtime_error(fmt::format("Linha {}: efeito inválido: {}", number, f[4]));
        // Dates, branch and store stay as text here; insert_event validates them against the
        // calendar and the tables.
        events.push_back({number, Event{f[0], f[1], f[2], f[3], v, f[5]}});
    }
    Storage storage(db, 1);
    return storage.with_connection([&](Connection& c) {
        // One transaction spans all the lines, and the commit is reached only when every insert
        // succeeded.
        WriteTransaction tx(c);
        for (const auto& [number, e] : events) {
            try {
                insert_event(c, e);
            } catch (const std::runtime_error& err) {
                throw std::runtime_error(fmt::format("Linha {}: {}", number, err.what()));
            }
        }
        tx.commit();
        return static_cast<long long>(events.size());
    });
}

void remove_event(const std::string& db, const std::string& code) {
    Storage storage(db, 1);
    storage.with_connection([&](Connection& c) {
        WriteTransaction tx(c);
        Params p;
        p.text("C", code);
        // The number of rows deleted tells whether the code existed, which saves a separate
        // lookup.
        if (c.execute("DELETE FROM EVENTOVND WHERE CDEVENTO = :C", p) == 0)
            throw std::runtime_error("Evento não encontrado: " + code);
        tx.commit();
    });
}

std::vector<std::string> list_events(const std::string& db) {
    Storage storage(db, 1);
    return storage.with_connection([&](Connection& c) {
        // The column descriptions follow the order of the SELECT list, and the r[0] to r[6] below
        // rely on that same order.
        const wire::DataPacket rows = c.fetch_packet(
            "SELECT CDEVENTO, CDFILIAL, CDLOJA, DTINICIO, DTFIM, PCEFEITO, DSEVENTO FROM EVENTOVND"
            " ORDER BY CDFILIAL, CDLOJA, DTINICIO, CDEVENTO",
            Params{},
            {{"CDEVENTO", wire::FieldType::String, 32},
             {"CDFILIAL", wire::FieldType::String, 4},
             {"CDLOJA", wire::FieldType::String, 10},
             {"DTINICIO", wire::FieldType::Date, 0},
             {"DTFIM", wire::FieldType::Date, 0},
             {"PCEFEITO", wire::FieldType::Float, 0},
             {"DSEVENTO", wire::FieldType::String, 60}});
        std::vector<std::string> out;
        for (const wire::Row& r : rows.rows) {
            const auto* store = std::get_if<std::string>(&r[2]);
            out.push_back(fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{}", std::get<std::string>(r[0]),
                                      std::get<std::string>(r[1]), store ? *store : "*",
                                      wire::format_iso_date(std::get<wire::Date>(r[3])),
                                      wire::format_iso_date(std::get<wire::Date>(r[4])),
                                      std::get<double>(r[5]), std::get<std::string>(r[6])));
        }
        return out;
    });
}

} // namespace objv::server::admin
