// objvenda-server approve|reopen: a month approved or reopened straight on the database.
#include "objv/server/admin.hpp"

#include "approval/month_approval.hpp"
#include "methods/errors.hpp"
#include "storage/storage.hpp"

#include <charconv>
#include <stdexcept>

namespace objv::server::admin {

namespace {

// "MM/YYYY" as the month's first day.
wire::Date month_arg(const std::string& text) {
    // Both stay 0 when the shape test below stops early. The date is then built from them but
    // refused through `shaped`.
    unsigned m = 0;
    int y = 0;
    const char* end = text.data() + text.size();
    // Length and slash are tested first, so the parses stay inside the text. Each parse must end
    // exactly where its part ends: "03/2026" gives 3 and 2026, while "3a/2026" stops after one
    // digit and is refused.
    const bool shaped = text.size() == 7 && text[2] == '/' &&
                        std::from_chars(text.data(), text.data() + 2, m).ptr == text.data() + 2 &&
                        std::from_chars(text.data() + 3, end, y).ptr == end;
    const wire::Date d{std::chrono::year(y), std::chrono::month(m), std::chrono::day(1)};
    // The calendar check refuses a month such as 13. The year range also catches a signed year,
    // since "03/-026" parses as -26.
    if (!shaped || !d.ok() || y < 1899 || y > 2199)
        throw std::runtime_error("Mês inválido (esperado MM/AAAA): " + text);
    return d;
}

// Runs `fn` as an administrator named `operator_name`, with an audit stamp that carries `method`.
// decltype(auto) lets one helper serve both approve, which returns a count, and reopen, which
// returns nothing.
template <typename Fn>
decltype(auto) as_operator(const std::string& db, const std::string& operator_name,
                           const char* method, Fn&& fn) {
    CallContext context;
    Identity who{operator_name, Role::Admin, {}};
    // The context holds a pointer to this local, so it must not be used beyond this function.
    context.who = &who;
    const AuditStamp stamp = audit_stamp(context, method);
    Storage storage(db, 1);
    try {
        return storage.with_connection([&](Connection& c) { return fn(c, stamp); });
    } catch (const Refusal& r) {
        // Only a Refusal is turned into a plain runtime_error with the same text; other exceptions
        // pass through as they are.
        throw std::runtime_error(r.what());
    }
}

} // namespace

long long approve_month(const std::string& db, const std::string& branch, const std::string& month,
                        bool replace, const std::string& operator_name) {
    const wire::Date m = month_arg(month);
    // The month is parsed before this call, so a malformed one fails without the database being
    // opened.
    return as_operator(db, operator_name, "objvenda-server approve",
                       [&](Connection& c, const AuditStamp& stamp) {
                           return server::approve_month(c, stamp, branch, m, replace);
                       });
}

void reopen_month(const std::string& db, const std::string& branch, const std::string& month,
                  const std::string& reason, const std::string& operator_name) {
    const wire::Date m = month_arg(month);
    as_operator(db, operator_name, "objvenda-server reopen",
                [&](Connection& c, const AuditStamp& stamp) {
                    server::reopen_month(c, stamp, branch, m, reason);
                });
}

} // namespace objv::server::admin
