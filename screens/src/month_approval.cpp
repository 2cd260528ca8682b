/*
 * Asks the server about approved months and words the answer for the user. Both queries go through
 * checked_call() and read the returned packet defensively: a missing column, an absent row or a
 * value of another type counts as "not approved" or "none found". An ApprovedMonth found by
 * first_approved_month() is what approved_month_text() puts into a screen's message.
 */
#include "objv/screens/month_approval.hpp"

#include <cstdio>

namespace objv::screens {

namespace {

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

bool month_approved(host::AppServer& server, const std::string& branch, wire::Date month) {
    const wire::DataPacket listed = host::checked_call(server, "getAprovacoes", {branch});
    const int at_month = listed.field_index("DTMES"), at_status = listed.field_index("CDSITUACAO");
    if (at_month < 0 || at_status < 0)
        return false;
    for (const wire::Row& r : listed.rows) {
        const auto* m = std::get_if<wire::Date>(&r[static_cast<std::size_t>(at_month)]);
        const auto* s = std::get_if<std::string>(&r[static_cast<std::size_t>(at_status)]);
        // Compares year and month and ignores the day, so 17/03/2026 matches a row dated
        // 01/03/2026. The first row of that month decides.
        if (m && s && m->year() == month.year() && m->month() == month.month())
            return *s == "A";
    }
    return false;
}

std::optional<ApprovedMonth>
first_approved_month(host::AppServer& server, const std::string& branch_list,
                     const std::string& all_branches, const std::string& store_list,
                     const std::string& all_stores, wire::Date first, wire::Date last) {
    const wire::DataPacket found =
        host::checked_call(server, "getMesesAprovados",
                           {branch_list, all_branches, store_list, all_stores, first, last});
    // Reads the first row alone, by position: branch, then month. Which month is "first" therefore
    // rests on the server's order.
    if (found.rows.empty() || found.rows[0].size() < 2)
        return std::nullopt;
    const auto* b = std::get_if<std::string>(&found.rows[0][0]);
    const auto* m = std::get_if<wire::Date>(&found.rows[0][1]);
    if (!b || !m)
        return std::nullopt;
    return ApprovedMonth{*b, *m};
}

std::string approved_month_text(std::string text, const ApprovedMonth& m) {
    char month[16];
    std::snprintf(month, sizeof month, "%02u/%04d", static_cast<unsigned>(m.month.month()),
                  static_cast<int>(m.month.year()));
    // The month goes in before the branch, so a "%m" inside a branch code would stay as it is.
    replace_all(text, "%m", month);
    replace_all(text, "%f", m.branch);
    return text;
}

} // namespace objv::screens
