#include "sales/sales_seed.hpp"

#include "objv/server/database.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace objv::server {

namespace {

using namespace std::chrono;

// Closed: the national holidays that fall on the same day every year.
bool closed(const year_month_day& d) {
    constexpr std::pair<unsigned, unsigned> holidays[] = {{1, 1},   {4, 21}, {5, 1},   {9, 7},
                                                          {10, 12}, {11, 2}, {11, 15}, {12, 25}};
    for (const auto& [m, day] : holidays)
        if (unsigned(d.month()) == m && unsigned(d.day()) == day)
            return true;
    return false;
}

// Sunday first: quiet Sundays, busy Fridays and Saturdays.
constexpr double weekday_factor[7] = {0.70, 0.88, 0.92, 0.97, 1.02, 1.22, 1.36};

// A number in [-1, 1) from the store and the day, the same on every run.
double noise(std::uint64_t store, std::int64_t day) {
    std::uint64_t x =
        store * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(day) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    return static_cast<double>(x >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

} // namespace

void seed_demo_sales(soci::session& sql, const std::vector<std::string>& branches,
                     const std::vector<std::string>& stores) {
    const sys_days first = sys_days(year(2024) / April / 1);
    const sys_days last = sys_days(year(2026) / March / 31);
    std::vector<std::string> branch, store, day;
    std::vector<double> value;
    std::vector<long long> receipts;
    for (std::size_t s = 0; s < stores.size(); ++s) {
        const double level = 2500.0 + 350.0 * static_cast<double>((s * 7) % 11);
        for (sys_days d = first; d <= last; d += days(1)) {
            const year_month_day ymd(d);
            if (closed(ymd))
                continue;
            double factor = weekday_factor[weekday(d).c_encoding()];
            // The season: December's peak, the weeks before it, and a quiet February.
            if (ymd.month() == December)
                factor *= unsigned(ymd.day()) >= 15 ? 1.55 : 1.30;
            else if (ymd.month() == November && unsigned(ymd.day()) >= 20)
                factor *= 1.12;
            else if (ymd.month() == February)
                factor *= 0.92;
            const double sold =
                std::round(level * factor * (1.0 + 0.06 * noise(s, d.time_since_epoch().count())) *
                           100.0) /
                100.0;
            branch.push_back(branches[s]);
            store.push_back(stores[s]);
            day.push_back(fmt::format("{:04}-{:02}-{:02}", int(ymd.year()), unsigned(ymd.month()),
                                      unsigned(ymd.day())));
            value.push_back(sold);
            receipts.push_back(std::llround(sold / 46.0));
        }
    }
    // Elsewhere many rows a statement: the client libraries send a bulk insert one row at a
    // time, a round trip each. Firebird has no multi-row VALUES: its rows are a UNION of
    // one-row SELECTs, each value typed by a cast.
    const EngineKind engine = session_engine(sql);
    const bool firebird = engine == EngineKind::Firebird;
    if (engine == EngineKind::SQLite) {
        // SQLite runs a bulk insert in the process, without round trips.
        sql << "INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL, QTCUPOM, NRCARGA)"
               " VALUES (:F, :L, :D, :V, :Q, 'demo')",
            soci::use(branch, "F"), soci::use(store, "L"), soci::use(day, "D"),
            soci::use(value, "V"), soci::use(receipts, "Q");
        return;
    }
    const std::size_t per_statement = firebird ? 50 : 200;
    auto text_of = [&](std::size_t rows) {
        std::string text = "INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL,"
                           " QTCUPOM, NRCARGA) ";
        for (std::size_t i = 0; i < rows; ++i)
            text += firebird ? fmt::format("{}SELECT CAST(:F{} AS VARCHAR(4)), CAST(:L{} AS"
                                           " VARCHAR(10)), CAST(:D{} AS DATE), CAST(:V{} AS"
                                           " DOUBLE PRECISION), CAST(:Q{} AS BIGINT), 'demo'"
                                           " FROM RDB$DATABASE",
                                           i == 0 ? "" : " UNION ALL ", i, i, i, i, i)
                             : fmt::format("{}(:F{}, :L{}, :D{}, :V{}, :Q{}, 'demo')",
                                           i == 0 ? "VALUES " : ", ", i, i, i, i, i);
        return text;
    };
    for (std::size_t at = 0; at < branch.size(); at += per_statement) {
        const std::size_t n = std::min(per_statement, branch.size() - at);
        soci::statement st(sql);
        st.alloc();
        st.prepare(text_of(n));
        for (std::size_t i = at; i < at + n; ++i) {
            st.exchange(soci::use(branch[i]));
            st.exchange(soci::use(store[i]));
            st.exchange(soci::use(day[i]));
            st.exchange(soci::use(value[i]));
            st.exchange(soci::use(receipts[i]));
        }
        st.define_and_bind();
        st.execute(true);
    }
}

} // namespace objv::server
