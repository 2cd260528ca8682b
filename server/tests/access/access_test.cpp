// Per-branch access on a server with sign-in: every registered method, for each role, on the user's
// own branch and on another, on every engine. A refusal reads and writes nothing.
#include "support/signed_in_fixture.hpp"

#include "methods/methods.hpp"

#include "objv/server/admin.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

// Fixture of the access tests. It seeds both branches alike, straight into the database, so that a
// call refused on 0002 is refused for want of access and not because there was nothing to read or
// copy. The tests then take stored() before and after a call to tell whether it wrote.
class Access : public SignedInTest {
protected:
    void before_server(server::ServerOptions& options) override {
        SignedInTest::before_server(options);
        // Holds branch 0001 only, as the table of roles expects: there 0001 is the "own" branch
        // and 0002 the "other" one.
        server::admin::add_user(db_url(), "integracao", "integracao", {"0001"}, "senha-integracao");
        // Transfer origins, one per branch.
        put_daily("0001", "1", "2026-03-10", 10);
        put_daily("0002", "1", "2026-03-10", 20);
        // Four weeks of actual sales for the forecast, one store per branch.
        for (const std::string branch : {"0001", "0002"})
            for (int d = 1; d <= 28; ++d) {
                // The zero is put in by hand, as the day is sent as text: d = 9 gives 2026-02-09
                // and d = 10 gives 2026-02-10. February 2026 has exactly 28 days, so each weekday
                // occurs four times.
                const std::string day = (d < 10 ? "2026-02-0" : "2026-02-") + std::to_string(d);
                sql() << "INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL)"
                         " VALUES (:F, '1', :D, 100)",
                    soci::use(branch), soci::use(day);
            }
    }

    // Everything a refused call must leave as it was.
    std::vector<long long> stored() {
        // Row counts, compared as a whole vector. An allowed write must change at least one of
        // them, so a write case has to add or remove rows and not just alter a value; a method
        // that writes to some other table needs that table counted here.
        return {count("SELECT COUNT(*) FROM METAVNDLOJA"),
                count("SELECT COUNT(*) FROM METAVNDPRODLOJA"),
                count("SELECT COUNT(*) FROM AUDITMETAVND"),
                count("SELECT COUNT(*) FROM LOTETRANSF"),
                count("SELECT COUNT(*) FROM LOTEMETA"),
                count("SELECT COUNT(*) FROM VNDREALLOJA"),
                count("SELECT COUNT(*) FROM CARGAVNDREAL"),
                count("SELECT COUNT(*) FROM APROVMESHIST")};
    }
};

json changes_param(const wire::ChangeSet& c) {
    return wire::to_json(c);
}

// Makes, as an administrator, a batch that wrote to branch `b` ("transfer" or "plan") and
// returns its number: what the undo methods are called with.
using BatchMaker = std::function<std::string(const char* kind, const std::string& b, int n)>;

// What a method does: reads, writes targets, or writes actual sales.
enum Kind { Reads, Writes, WritesSales };

// One method and how to call it. The arguments come from a function and not a fixed value because
// they depend on the branch and the role, and because the undo methods need a batch that is made
// only when their turn comes.
struct MethodCase {
    const char* method;
    // Chooses the column of the role's expected outcomes and, for an allowed call, whether
    // stored() must have changed.
    Kind kind;
    // The arguments on branch `b`; `n` makes written keys differ between the roles.
    std::function<json(const std::string& b, int n, const BatchMaker& batch)> params;
    // Names no branch: every role may call it (what it answers is the caller's own).
    bool any_branch = false;
    // Approves or reopens a month: a right of its own (the role case's own_approve).
    bool approves = false;
};

// Takes a single digit from 1 to 9: day(4) is 2026-03-04. The days it gives stay clear of the
// seeded origin on 2026-03-10.
std::string day(int n) {
    return "2026-03-0" + std::to_string(n);
}

// The table is built once and handed out by reference, so pointers to its elements stay valid for
// the whole run. Its order has no effect: the calls follow the order of server::method_names().
const std::vector<MethodCase>& method_cases() {
    static const std::vector<MethodCase> cases = {
        {"getObjVenda", Reads,
         [](auto& b, int, auto&) {
             return json{b, "1", "2026-03-01", "2026-03-31"};
         }},
        {"SetObjVenda", Writes,
         [](auto& b, int n, auto&) {
             return json{changes_param(daily_changes(
                 {{wire::Change::Op::Insert, {}, daily_row(b, "1", day(n), 100.0)}}))};
         }},
        {"getSugereDia", Reads,
         [](auto& b, int, auto&) {
             return json{b, "1", "2026-03-01", "2026-03-31"};
         }},
        {"getConfereDia", Reads,
         [](auto& b, int, auto&) {
             return json{b, "1", "2026-03-10"};
         }},
        {"getMETAVNDPRODLOJA", Reads,
         [](auto& b, int, auto&) {
             return json{b, "2026-03-01", "1", "2026-03-31"};
         }},
        {"setMETAVNDPRODLOJA", Writes,
         [](auto& b, int n, auto&) {
             return json{
                 changes_param(product_changes(
                     {{wire::Change::Op::Insert, {}, product_row(b, "1", day(n), "P111", 5.0)}})),
                 false};
         }},
        {"GetProduto", Reads,
         [](auto& b, int, auto&) {
             return json{"", "T", "", "T", b};
         }},
        {"GetRestProd", Reads,
         [](auto& b, int, auto&) {
             return json{b, "1", "P111", "2026-03-10"};
         }},
        {"getTestaObj", Reads,
         [](auto& b, int, auto&) { return json{b, "F", "", "T", "2026-04-01", "2026-04-30"}; }},
        {"getMetaVndLoja", Reads,
         [](auto& b, int, auto&) {
             return json{b, "1", "2026-03-01", "2026-03-31"};
         }},
        {"getConfMetaVndLoja", Writes,
         [](auto& b, int n, auto&) {
             // The destination month moves with the role: n = 2 writes to 2026-05-10 and n = 4 to
             // 2026-07-10. The month has a fixed leading zero, so n can be 6 at most.
             const std::string dest = "2026-0" + std::to_string(3 + n) + "-10";
             return json{dest, dest, b, "F", "", "1", "T", "2026-03-10", "2026-03-10", b};
         }},
        {"setPlanDistribui", Writes,
         [](auto& b, int n, auto&) {
             return json{
                 b,  "F",   "",   "T", fmt::format("2026-{:02}-01", 6 + n), 310.0, "1;1;1;1;1;1;1",
                 "", false, false};
         }},
        {"setPlanPrevisao", Writes,
         [](auto& b, int n, auto&) {
             // The same months as in setPlanDistribui: n = 3 plans 2026-09-01 and n = 4 plans
             // 2026-10-01, hence the padding to two digits. Past n = 6 there would be no such
             // month.
             return json{b,   "F", "",   "T",  fmt::format("2026-{:02}-01", 6 + n),
                         0.0, "",  true, false};
         }},
        {"setPlanTotalRede", Writes,
         [](auto& b, int n, auto&) {
             return json{"",     b,    "F",          fmt::format("2026-{:02}-01", 6 + n),
                         1000.0, "M",  "2026-03-01", "",
                         "",     false};
         }},
        {"getResumoObjVenda", Reads,
         [](auto& b, int, auto&) {
             return json{b, "1", "2026-03-01", "2026-03-31"};
         }},
        {"getHistObjVenda", Reads,
         [](auto& b, int, auto&) {
             return json{b, "1", "2026-03-01", "2026-03-31"};
         }},
        {"setPlanHistorico", Writes,
         [](auto& b, int, auto&) {
             // A year back from the origins of March 2026; replacing, so each role writes.
             return json{b, "F", "", "T", "2027-03-01", 1, 0.0, "", true, false};
         }},
        {"setDesfazTransferencia", Writes,
         [](auto& b, int n, auto& batch) { return json{batch("transfer", b, n)}; }},
        {"getLotes", Reads, [](auto&, int, auto&) { return json::array(); }, true},
        {"getPlanilhaObjVenda", Reads,
         [](auto& b, int, auto&) {
             return json{b, "F", "", "T", "2026-03-01"};
         }},
        {"getPlanilhaComparativo", Reads,
         [](auto& b, int, auto&) {
             return json{b, "F", "", "T", "2026-03-01"};
         }},
        {"setPlanilhaObjVenda", Writes,
         [](auto& b, int n, auto&) {
             // A sheet with just these four columns; the values of the row below must follow the
             // order of the fields. The date has to fall in the month passed as the first
             // argument, May 2026.
             wire::ChangeSet cells{
                 {{"CDFILIAL", wire::FieldType::String, 4},
                  {"CDLOJA", wire::FieldType::String, 10},
                  {"DTMETAVNDLOJ", wire::FieldType::Date, 0},
                  {"VRMETAVNDLOJ", wire::FieldType::Float, 0}},
                 {{wire::Change::Op::Insert,
                   {},
                   {b, std::string("1"), date("2026-05-0" + std::to_string(n)), 10.0}}}};
             return json{"2026-05-01", changes_param(cells)};
         }},
        {"setDesfazLote", Writes,
         [](auto& b, int n, auto& batch) { return json{batch("plan", b, n)}; }},
        {"setVendaRealizada", WritesSales,
         [](auto& b, int n, auto&) {
             // The day is one that before_server already filled for store 1 of the branch (n = 2:
             // 2026-02-02), so the call meets sales already stored.
             return json{json{{b, "1", "2026-02-0" + std::to_string(n), 100.0, 3}}};
         }},
        {"getVendaRealizada", Reads,
         [](auto& b, int, auto&) {
             return json{b, "1", "2026-03-01", "2026-03-31"};
         }},
        {"getVndRealProdLoja", Reads,
         [](auto& b, int, auto&) {
             return json{b, "1", "2026-03-01"};
         }},
        {"getAcompObjVenda", Reads,
         [](auto& b, int, auto&) { return json{b, "F", "", "T", "2026-03-01", "2026-03-01"}; }},
        // A month of each role's own, approved and then reopened by the same role.
        {"setAprovaMes", Writes,
         [](auto& b, int n, auto&) {
             // No other case uses a date in 2030, so an approval cannot touch a month that another
             // case writes. The two flags after the function are any_branch and approves, in that
             // order.
             return json{b, "2030-0" + std::to_string(n) + "-01", false};
         },
         false, true},
        {"setReabreMes", Writes,
         [](auto& b, int n, auto&) {
             // The month that setAprovaMes uses for the same role and branch. For there to be
             // something to reopen, the server must list setAprovaMes before this method.
             return json{b, "2030-0" + std::to_string(n) + "-01", "conferência"};
         },
         false, true},
        {"getAprovacoes", Reads, [](auto& b, int, auto&) { return json{b}; }},
        {"getHistAprovacao", Reads, [](auto& b, int, auto&) { return json{b}; }},
        {"getMesesAprovados", Reads,
         [](auto& b, int, auto&) { return json{b, "F", "", "T", "2026-04-01", "2026-04-30"}; }},
    };
    return cases;
}

// The case of every method the server registers: a method added without one fails here.
std::vector<const MethodCase*> cases_of_every_method() {
    // Two cases for the same method share one key and the later replaces the earlier; the
    // comparison of sizes at the end then fails, since fewer cases are collected than the table
    // holds.
    std::map<std::string_view, const MethodCase*> by_name;
    for (const MethodCase& m : method_cases())
        by_name[m.method] = &m;
    std::vector<const MethodCase*> cases;
    // Goes by the server's list and not by the table, which is what exposes a method without a
    // case. Such a method is reported and left out, and the others are still tried.
    for (std::string_view name : server::method_names()) {
        const auto it = by_name.find(name);
        if (it == by_name.end())
            ADD_FAILURE() << "no access case for the method " << name;
        else
            cases.push_back(it->second);
    }
    EXPECT_EQ(cases.size(), method_cases().size()) << "a case for a method the server lacks";
    return cases;
}

// These texts are compared whole with the server's reply, so a change of wording there must be
// made here too. This one names 0002 and therefore fits only calls on that branch.
constexpr const char* foreign_branch = "Usuário sem acesso à filial 0002.";
constexpr const char* read_only = "Usuário sem permissão para alterar metas.";
constexpr const char* no_sales = "Usuário sem permissão para gravar vendas realizadas.";
constexpr const char* integration_only = "Usuário de integração só pode gravar vendas realizadas.";
// Sales are refused by row, under a heading of their own, and not with the plain foreign-branch
// text. The case sends a single row, hence "linha 1".
constexpr const char* foreign_sales = "Vendas não gravadas; nada desta chamada foi gravado:\n"
                                      "dias, linha 1: Sem permissão para gravar vendas realizadas "
                                      "da filial 0002.\n";
constexpr const char* no_approve = "Usuário sem permissão para aprovar objetivos.";

} // namespace

// Runs role by role, method by method, first on 0001 and then on 0002. Nothing is reset in
// between: what one role wrote is still there for the next, which is why the arguments vary with
// the role's number.
TEST_P(Access, EachRoleReachesExactlyItsBranchesInEveryMethod) {
    struct RoleCase {
        const char* user;
        // Must differ between the roles and lie from 1 to 6: it becomes a single digit in days and
        // months, and the cases add up to 6 to it to form a month.
        int n;
        const char* own_read; // expected outcome on 0001, "(ok)" when allowed
        const char* own_write;
        const char* other_read; // on 0002
        const char* other_write;
        const char* own_approve; // approving and reopening
        const char* other_approve;
        const char* own_sales; // writing actual sales
        const char* other_sales;
        const char* any_branch = "(ok)"; // a method that names no branch
    };
    // The texts also fix which refusal comes first. A reader who writes to 0002 is told of the
    // missing right and not of the branch, and so is an approver who approves there; a planner who
    // writes there is told of the branch. The integration user is refused even the method that
    // names no branch.
    const RoleCase roles[] = {
        {"leitor", 1, "(ok)", read_only, foreign_branch, read_only, no_approve, no_approve, no_sales,
         no_sales},
        {"planejador", 2, "(ok)", "(ok)", foreign_branch, foreign_branch, no_approve, no_approve,
         "(ok)", foreign_sales},
        {"aprovador", 4, "(ok)", "(ok)", foreign_branch, foreign_branch, "(ok)", no_approve, "(ok)",
         foreign_sales},
        {"admin", 3, "(ok)", "(ok)", "(ok)", "(ok)", "(ok)", "(ok)", "(ok)", "(ok)"},
        {"integracao", 5, integration_only, integration_only, integration_only, integration_only,
         integration_only, integration_only, "(ok)", foreign_sales, integration_only},
    };
    // A session apart from the roles' own: the batches are made with full rights, so that an undo
    // is judged by the rights of whoever calls it and not by whether a batch could be made.
    auto admin = signed_in("admin");
    const BatchMaker batch = [&](const char* kind, const std::string& b, int n) {
        // Days of their own for each kind, role and branch, so that no batch overlaps another.
        const bool transfer = std::string(kind) == "transfer";
        // For n = 2, a transfer on 0001 goes to 2028-02-01 and a plan on 0002 to 2029-02-15, years
        // that no other case touches.
        const std::string dest =
            (transfer ? "2028-0" : "2029-0") + std::to_string(n) + (b == "0001" ? "-01" : "-15");
        const auto reply =
            transfer
                ? admin->call("getConfMetaVndLoja",
                              {dest, dest, b, "F", "", "1", "T", "2026-03-10", "2026-03-10", b})
                : admin->call("setPlanDistribui",
                              {b, "F", "", "T", dest, 310.0, "1;1;1;1;1;1;1", "", false, false});
        const wire::DataPacket p = packet_of(reply);
        // The column is found by name, so its place in the reply may change; the same offset then
        // picks the value from the first row.
        const auto at = std::find_if(p.fields.begin(), p.fields.end(),
                                     [](const wire::FieldDef& f) { return f.name == "NRLOTE"; });
        if (at == p.fields.end() || p.rows.empty()) {
            ADD_FAILURE() << kind << " made no batch on " << b;
            return std::string();
        }
        return std::get<std::string>(p.rows[0][static_cast<std::size_t>(at - p.fields.begin())]);
    };
    // Built once, ahead of the roles, so that a missing case is reported once and not again for
    // each role.
    const std::vector<const MethodCase*> cases = cases_of_every_method();
    for (const RoleCase& role : roles) {
        auto c = signed_in(role.user);
        for (const MethodCase* mc : cases) {
            const MethodCase& m = *mc;
            for (const std::string branch : {"0001", "0002"}) {
                SCOPED_TRACE(std::string(role.user) + " " + m.method + " " + branch);
                const bool own = branch == "0001";
                // The order of these tests matters. Approving is also of kind Writes, so it must
                // be recognised before the kind is looked at: for the planner on 0001 the outcome
                // is no_approve, whereas own_write would say "(ok)".
                const std::string expected =
                    m.any_branch            ? role.any_branch
                    : m.approves            ? (own ? role.own_approve : role.other_approve)
                    : m.kind == WritesSales ? (own ? role.own_sales : role.other_sales)
                    : own                   ? (m.kind == Writes ? role.own_write : role.own_read)
                          : (m.kind == Writes ? role.other_write : role.other_read);
                // Must come before the snapshot: for the undo methods this call makes a batch, and
                // its rows would otherwise be taken for something the tested call wrote.
                const json params = m.params(branch, role.n, batch);
                const auto before = stored();
                EXPECT_EQ(error_of(c->call(m.method, params)), expected);
                if (expected != "(ok)") {
                    EXPECT_EQ(stored(), before) << "a refused call changed the database";
                } else if (m.kind != Reads) {
                    EXPECT_NE(stored(), before) << "an allowed write wrote nothing";
                }
            }
        }
    }
}

// With the flag for all branches set and the list empty, a restricted user's call is narrowed to
// the user's branches; a foreign branch named outright is refused instead.
TEST_P(Access, ATransferOfARestrictedUserReachesOnlyItsBranches) {
    auto c = signed_in("planejador");
    // "All branches" is all of the planner's: the stores of 0001 only.
    auto r = c->call("getConfMetaVndLoja", {"2026-05-10", "2026-05-10", "", "T", "", "1", "T",
                                            "2026-03-10", "2026-03-10", "0001"});
    EXPECT_EQ(error_of(r), "(ok)");
    // One destination day gives one row for each store of 0001, three in all. The next count shows
    // that none of the day's rows belongs to another branch.
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ = '2026-05-10'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ = '2026-05-10'"
                    " AND CDFILIAL <> '0001'"),
              0);
    // The same for the destination test.
    EXPECT_EQ(packet_of(c->call("getTestaObj", {"", "T", "", "T", "2026-05-01", "2026-05-31"}))
                  .rows.size(),
              3u);

    // A foreign branch anywhere in a transfer refuses the whole of it.
    const auto before = stored();
    struct Case {
        const char *what, *branches, *all_branches, *stores, *all_stores, *origin;
    };
    // Each case has a single foreign element, so that each way of naming a branch is tested by
    // itself. A store key is the branch code followed by the store: 00021 is store 1 of 0002.
    const Case cases[] = {
        {"foreign origin", "0001", "F", "", "T", "0002"},
        {"foreign branch in the list", "0001;0002", "F", "", "T", "0001"},
        {"foreign store key", "", "T", "00011;00021", "F", "0001"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(
            error_of(c->call("getConfMetaVndLoja",
                             {"2026-06-10", "2026-06-10", k.branches, k.all_branches, k.stores, "1",
                              k.all_stores, "2026-03-10", "2026-03-10", k.origin})),
            foreign_branch);
        // The destination test takes no origin, so the case whose origin alone is foreign is
        // allowed here. The origin is made a std::string because comparing two const char pointers
        // would compare addresses and not text.
        EXPECT_EQ(error_of(c->call("getTestaObj", {k.branches, k.all_branches, k.stores,
                                                   k.all_stores, "2026-06-01", "2026-06-30"})),
                  k.origin == std::string("0002") ? "(ok)" : foreign_branch);
    }
    EXPECT_EQ(stored(), before);
}

TEST_P(Access, AChangeSetWithAnyForeignRowIsRefusedWhole) {
    auto c = signed_in("planejador");
    // Gives the delete below a row that exists, so that the unchanged counts mean something. It
    // must come before the snapshot.
    put_daily("0002", "1", "2026-03-11", 7);
    const auto before = stored();
    // A modify that moves an own row into another branch, and a set mixing branches.
    const wire::ChangeSet sets[] = {
        daily_changes({{wire::Change::Op::Modify, daily_row("0001", "1", "2026-03-10", 10.0),
                        daily_row("0002", "1", "2026-03-12", 10.0)}}),
        daily_changes({{wire::Change::Op::Insert, {}, daily_row("0001", "1", "2026-03-12", 1.0)},
                       {wire::Change::Op::Delete, daily_row("0002", "1", "2026-03-11", 7.0), {}}}),
    };
    // In the first set only the new row is foreign, in the second only the old row of the delete,
    // behind an insert that would be allowed alone. Both sides of a change thus have to be
    // checked, and before anything is written.
    for (const auto& s : sets)
        EXPECT_EQ(error_of(c->call("SetObjVenda", {changes_param(s)})), foreign_branch);
    EXPECT_EQ(stored(), before);
}

// GoogleTest expands parameterised tests when the program starts, so the TEST_P after this line
// runs on the same engines.
OBJV_ON_BOTH_BACKENDS(Access);

TEST_P(Access, AReadWithAnEmptyBranchCodeIsNotRefused) {
    // The product check of a new row sends the row's branch and the day's store before either
    // is filled in (a month without daily targets): an empty code names no branch.
    auto planner = signed_in("planejador");
    const wire::RpcResponse r = planner->call("GetRestProd", json{"", "", "P111", "2026-04-01"});
    EXPECT_EQ(error_of(r), "(ok)");
    // Being let through gives nothing away: with no branch named, the answer has no rows.
    EXPECT_TRUE(packet_of(r).rows.empty());
    // A code that names a branch is still checked.
    EXPECT_EQ(error_of(planner->call("GetRestProd", json{"0002", "1", "P111", "2026-04-01"})),
              foreign_branch);
}
