// objvenda-server region: the regions that group branches, kept in REGIAO and REGIAOFILIAL.
#include "objv/server/forecast_admin.hpp"

#include "storage/sql.hpp"
#include "storage/storage.hpp"

#include <fmt/format.h>

#include <map>
#include <stdexcept>

namespace objv::server::admin {

namespace {

// Opens a Storage for this one call and hands back whatever fn returns. The Storage is gone by
// then, so fn must return data that stands on its own, never a reference into the connection.
template <typename Fn> decltype(auto) on_database(const std::string& db, Fn&& fn) {
    Storage storage(db, 1);
    return storage.with_connection(std::forward<Fn>(fn));
}

// The limit of 10 matches the width list_regions reads CDREGIAO with. Refusing an empty code also
// matters there, as an empty string marks "no region yet".
void check_code(const std::string& code) {
    if (code.empty() || code.size() > 10)
        throw std::runtime_error("Código da região deve ter de 1 a 10 caracteres.");
}

bool region_exists(Connection& c, const std::string& code) {
    Params p;
    p.text("C", code);
    return c.fetch_count("SELECT COUNT(*) FROM REGIAO WHERE CDREGIAO = :C", p) > 0;
}

void require_region(Connection& c, const std::string& code) {
    if (!region_exists(c, code))
        throw std::runtime_error("Região não cadastrada: " + code);
}

} // namespace

// Code and name are checked before a connection is opened; the duplicate check runs in the same
// transaction as the INSERT.
void add_region(const std::string& db, const std::string& code, const std::string& name) {
    check_code(code);
    if (name.empty() || name.size() > 50)
        throw std::runtime_error("Nome da região deve ter de 1 a 50 caracteres.");
    on_database(db, [&](Connection& c) {
        WriteTransaction tx(c);
        if (region_exists(c, code))
            throw std::runtime_error("Região já cadastrada: " + code);
        Params p;
        p.text("C", code).text("N", name);
        c.execute("INSERT INTO REGIAO (CDREGIAO, NMREGIAO) VALUES (:C, :N)", p);
        tx.commit();
    });
}

// Replaces the region's whole set of branches: if it holds 0001 and 0002 and the call lists 0002
// and 0003, it ends with 0002 and 0003. An empty list leaves the region without branches.
void set_region_branches(const std::string& db, const std::string& code,
                         const std::vector<std::string>& branches) {
    check_code(code);
    on_database(db, [&](Connection& c) {
        WriteTransaction tx(c);
        require_region(c, code);
        // All branches are checked before the first change, so an unknown one, or one owned by
        // another region, is reported while the old set is still untouched.
        for (const std::string& b : branches) {
            Params p;
            p.text("F", b);
            if (c.fetch_count("SELECT COUNT(*) FROM FILIAL WHERE CDFILIAL = :F", p) == 0)
                throw std::runtime_error("Filial não cadastrada: " + b);
            Params q;
            q.text("F", b).text("C", code);
            // The region's own code is excluded so that a branch it already has can be listed
            // again.
            if (c.fetch_count("SELECT COUNT(*) FROM REGIAOFILIAL WHERE CDFILIAL = :F"
                              " AND CDREGIAO <> :C",
                              q) > 0)
                throw std::runtime_error("Filial " + b + " já pertence a outra região.");
        }
        Params p;
        p.text("C", code);
        c.execute("DELETE FROM REGIAOFILIAL WHERE CDREGIAO = :C", p);
        for (const std::string& b : branches) {
            Params f;
            f.text("F", b);
            // The old rows are deleted and other regions were ruled out above, so a row found here
            // was inserted by an earlier pass of this loop: "0001;0001" is stored once.
            if (c.fetch_count("SELECT COUNT(*) FROM REGIAOFILIAL WHERE CDFILIAL = :F", f) > 0)
                continue; // listed twice
            Params q;
            q.text("F", b).text("C", code);
            c.execute("INSERT INTO REGIAOFILIAL (CDFILIAL, CDREGIAO) VALUES (:F, :C)", q);
        }
        tx.commit();
    });
}

void remove_region(const std::string& db, const std::string& code) {
    check_code(code);
    on_database(db, [&](Connection& c) {
        WriteTransaction tx(c);
        require_region(c, code);
        Params p;
        p.text("C", code);
        // The links go first, so no row of REGIAOFILIAL is left naming a region that no longer
        // exists. The branches themselves in FILIAL are not touched.
        c.execute("DELETE FROM REGIAOFILIAL WHERE CDREGIAO = :C", p);
        c.execute("DELETE FROM REGIAO WHERE CDREGIAO = :C", p);
        tx.commit();
    });
}

std::vector<std::string> list_regions(const std::string& db) {
    return on_database(db, [&](Connection& c) {
        // The LEFT JOIN keeps regions without branches, with a NULL CDFILIAL. Ordering by region
        // first is required by the grouping below, which only compares each row with the previous
        // code.
        const wire::DataPacket rows =
            c.fetch_packet("SELECT R.CDREGIAO, R.NMREGIAO, F.CDFILIAL FROM REGIAO R"
                           " LEFT JOIN REGIAOFILIAL F ON F.CDREGIAO = R.CDREGIAO"
                           " ORDER BY R.CDREGIAO, F.CDFILIAL",
                           Params{},
                           {{"CDREGIAO", wire::FieldType::String, 10},
                            {"NMREGIAO", wire::FieldType::String, 50},
                            {"CDFILIAL", wire::FieldType::String, 4}});
        std::vector<std::string> out;
        std::string current;
        std::string name, branches;
        // Emits the region gathered so far. The guard covers the first row and an empty table,
        // when nothing has been gathered.
        auto flush = [&] {
            if (!current.empty())
                out.push_back(fmt::format("{}\t{}\t{}", current, name, branches));
        };
        for (const wire::Row& r : rows.rows) {
            const std::string& code = std::get<std::string>(r[0]);
            // A new code closes the previous region: rows (A, 0001), (A, 0002), (B, NULL) give one
            // line for A with "0001;0002" and one for B with an empty last column.
            if (code != current) {
                flush();
                current = code;
                name = std::get<std::string>(r[1]);
                branches.clear();
            }
            if (const auto* b = std::get_if<std::string>(&r[2]))
                branches += branches.empty() ? *b : ";" + *b;
        }
        // The last region has no following row to close it, so it is emitted here.
        flush();
        return out;
    });
}

} // namespace objv::server::admin
