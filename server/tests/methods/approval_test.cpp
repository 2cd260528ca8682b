// Months approved and locked: every way of writing targets is refused on an approved month
// before anything is written, the original plan is the month's targets as they were approved,
// reopening needs a reason, and approvals racing with writes never let a write in.
#include "support/signed_in_fixture.hpp"

#include "methods/methods.hpp"
#include "files/target_import.hpp"

#include <fmt/format.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

// k counts months from January 2030, so each k names a month of its own: 0 gives 2030-01-01 and 14
// gives 2031-03-01. It must not be negative, because / and % truncate towards zero and would give
// a month below 1.
std::string month_first(int k) {
    return fmt::format("{:04}-{:02}-01", 2030 + k / 12, k % 12 + 1);
}
// Uses the same month numbering as month_first. The day is written as given, so the caller must
// pick one that exists in month k.
std::string month_day(int k, int day) {
    return fmt::format("{:04}-{:02}-{:02}", 2030 + k / 12, k % 12 + 1, day);
}
// The exact text a refused write must answer with, for the same k that named the month in the
// call: locked(5) speaks of 06/2030 in branch 0001.
std::string locked(int k, const char* branch = "0001") {
    return fmt::format("Mês {:02}/{:04} da filial {} aprovado: alterações bloqueadas.", k % 12 + 1,
                       2030 + k / 12, branch);
}

// The batch, history and sales helpers are public because the lambdas in write_cases(), which are
// not members, call them through a reference to the running test.
class Approval : public SignedInTest {
protected:
    // The base class's own preparation has to run too, since this override replaces it.
    void before_server(server::ServerOptions& options) override {
        SignedInTest::before_server(options);
        // The origin of every transfer.
        put_daily("0001", "1", "2026-03-10", 10);
    }

    // Everything a refused write must leave as it was.
    std::vector<long long> stored() {
        // Only row counts are compared, before and after a call. The two batch counts leave out
        // rows with DTDESFEITO set, so undoing a batch shows as a change even when its row stays
        // in the table.
        return {count("SELECT COUNT(*) FROM METAVNDLOJA"),
                count("SELECT COUNT(*) FROM METAVNDPRODLOJA"),
                count("SELECT COUNT(*) FROM AUDITMETAVND"),
                count("SELECT COUNT(*) FROM LOTETRANSF WHERE DTDESFEITO IS NULL"),
                count("SELECT COUNT(*) FROM LOTEMETA WHERE DTDESFEITO IS NULL"),
                count("SELECT COUNT(*) FROM LOTEMETAANT")};
    }

public:
    // A batch written by the administrator into month k of 0001, for the undo methods.
    std::string batch_into(RpcClient& admin, const char* kind, int k) {
        // Month k must still be open here, because making the batch is itself a write of targets.
        // "transfer" copies the sample day 2026-03-10 to day 10 of month k; any other kind
        // distributes 310 over the month.
        const wire::RpcResponse r =
            std::string(kind) == "transfer"
                ? admin.call("getConfMetaVndLoja",
                             {month_day(k, 10), month_day(k, 10), "0001", "F", "", "1", "T",
                              "2026-03-10", "2026-03-10", "0001"})
                : admin.call("setPlanDistribui", {"0001", "F", "", "T", month_first(k), 310.0,
                                                  "1;1;1;1;1;1;1", "", false, false});
        const wire::DataPacket p = packet_of(r);
        // The batch number is looked up by column name, as the two methods may answer with
        // different columns. If it is missing, the test is marked as failed and an empty number
        // goes back, so the caller carries on instead of indexing outside the row.
        const int at = p.field_index("NRLOTE");
        if (at < 0 || p.rows.empty()) {
            ADD_FAILURE() << kind << " made no batch";
            return std::string();
        }
        return std::get<std::string>(p.rows[0][static_cast<std::size_t>(at)]);
    }

public:
    // A daily target a year of weeks before month k, the history a plan from history reads.
    void history_for(int k) { put_daily("0001", "1", month_day(k - 12, 14), 50); }
    // Eight weeks of actual sales of store 1 before month k, what a forecast needs at least.
    void sales_for(int k) {
        // Working on sys_days lets the loop step back over month and year ends: for k = 1 the
        // first day is 2030-02-01 and the 56 days run from 2030-01-31 back to 2029-12-07.
        const std::chrono::sys_days first{std::chrono::year(2030 + k / 12) /
                                          std::chrono::month(k % 12 + 1) / 1};
        for (int d = 1; d <= 56; ++d) {
            const std::chrono::year_month_day day{first - std::chrono::days(d)};
            const std::string date =
                fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()),
                            static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
            // The weeks before one month are the end of the month before it: written once.
            sql() << "DELETE FROM VNDREALLOJA WHERE CDFILIAL = '0001' AND CDLOJA = '1'"
                     " AND DTVNDREAL = '" + date + "'";
            sql() << "INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL)"
                     " VALUES ('0001', '1', '" + date + "', 100)";
        }
    }
};

// How each writing method writes into month k of branch 0001 (`admin` arranges what it needs:
// a batch to undo, a history to plan from).
struct WriteCase {
    // Returns the call's parameters and, as a side effect, stores whatever the call needs to
    // succeed. It therefore has to run while month k is open and before the rows are counted.
    std::function<json(Approval& t, RpcClient& admin, int k)> params;
};

// The table is built on the first call and shared afterwards. Its string_view keys point at string
// literals, which live as long as the program. Every case must aim at month k of branch 0001
// alone, since the test expects exactly locked(k) as the refusal.
const std::map<std::string_view, WriteCase>& write_cases() {
    static const std::map<std::string_view, WriteCase> cases = {
        {"SetObjVenda", {[](auto&, auto&, int k) {
             // An insert has no old row, so the first of the two rows is left empty.
             return json{wire::to_json(daily_changes(
                 {{wire::Change::Op::Insert, {}, daily_row("0001", "12", month_day(k, 3), 9.0)}}))};
         }}},
        {"setMETAVNDPRODLOJA", {[](auto&, auto&, int k) {
             // A product target belongs to a whole month and is dated on its first day.
             return json{wire::to_json(product_changes(
                             {{wire::Change::Op::Insert,
                               {},
                               product_row("0001", "12", month_first(k), "P111", 4.0)}})),
                         false};
         }}},
        {"getConfMetaVndLoja", {[](auto&, auto&, int k) {
             // The first two dates are the destination, day 20 of month k; the later two are the
             // origin day that before_server stored.
             return json{month_day(k, 20), month_day(k, 20), "0001", "F", "", "1", "T",
                         "2026-03-10",     "2026-03-10",     "0001"};
         }}},
        {"setPlanDistribui", {[](auto&, auto&, int k) {
             return json{"0001",          "F", "",   "T",  month_first(k), 620.0,
                         "1;1;1;1;1;1;1", "",  true, false};
         }}},
        {"setPlanHistorico", {[](Approval& t, auto&, int k) {
             // The history is written before the parameters are returned, and the test counts rows
             // only after that, so this row cannot be mistaken for the plan's own writing.
             t.history_for(k);
             return json{"0001", "F", "", "T", month_first(k), 1, 0.0, "", true, false};
         }}},
        {"setPlanPrevisao", {[](Approval& t, auto&, int k) {
             // These sales go to VNDREALLOJA, a table stored() does not count, so they cannot hide
             // a plan that wrote nothing.
             t.sales_for(k);
             return json{"0001", "F", "", "T", month_first(k), 0.0, "", true, false};
         }}},
        {"setPlanTotalRede", {[](auto&, auto&, int k) {
             return json{"", "0001", "F", month_first(k), 1000.0, "M", "2026-03-01", "", "", false};
         }}},
        {"setPlanilhaObjVenda", {[](auto&, auto&, int k) {
             // The change set is spelled out by hand: the values of the row follow the order of
             // the four fields declared above them. The date has to lie in the month passed
             // separately as the first parameter.
             const wire::ChangeSet cells{{{"CDFILIAL", wire::FieldType::String, 4},
                                          {"CDLOJA", wire::FieldType::String, 10},
                                          {"DTMETAVNDLOJ", wire::FieldType::Date, 0},
                                          {"VRMETAVNDLOJ", wire::FieldType::Float, 0}},
                                         {{wire::Change::Op::Insert,
                                           {},
                                           {std::string("0001"), std::string("12"),
                                            date(month_day(k, 5)), 10.0}}}};
             return json{month_first(k), wire::to_json(cells)};
         }}},
        {"setDesfazTransferencia", {[](Approval& t, RpcClient& admin, int k) {
             // The transfer to undo is made now, in the open month; once the month is approved it
             // could no longer be created.
             return json{t.batch_into(admin, "transfer", k)};
         }}},
        {"setDesfazLote", {[](Approval& t, RpcClient& admin, int k) {
             return json{t.batch_into(admin, "plan", k)};
         }}},
    };
    return cases;
}

// The methods that write no target: reads, and approving and reopening themselves.
const std::set<std::string_view> not_target_writes = {
    "getObjVenda",     "getSugereDia",  "getConfereDia",     "getMETAVNDPRODLOJA",
    "GetProduto",      "GetRestProd",   "getTestaObj",       "getMetaVndLoja",
    "getHistObjVenda", "getLotes",      "getResumoObjVenda", "setAprovaMes",
    "setReabreMes",    "getAprovacoes", "getHistAprovacao",  "getMesesAprovados",
    // Actual sales are what was sold, not targets: an approved month still takes them.
    "setVendaRealizada", "getVendaRealizada", "getVndRealProdLoja", "getAcompObjVenda",
    "getPlanilhaObjVenda", "getPlanilhaComparativo",
};

} // namespace

// Goes through the methods the server itself lists, so a newly added method fails here until it
// gets a case in write_cases() or a place in not_target_writes. Each case runs for every role on
// an open month and on an approved one.
TEST_P(Approval, EveryWriteOfAnApprovedMonthIsRefusedAndWritesNothing) {
    auto admin = signed_in("admin");
    const char* roles[] = {"planejador", "aprovador", "admin"};
    int k = 0;
    for (std::string_view method : server::method_names()) {
        const auto it = write_cases().find(method);
        if (it == write_cases().end()) {
            // A method in neither table fails the test but does not stop it, so one run names all
            // the unclassified methods.
            EXPECT_TRUE(not_target_writes.count(method))
                << "no case for the method " << method << ": does it write targets?";
            continue;
        }
        // The open run is the control: it proves that the same kind of call would have written, so
        // the refusal on the approved month is due to the approval and not to bad parameters.
        for (const bool approved : {false, true})
            for (const char* role : roles) {
                // Every combination gets a fresh month, six for each method, so no approval or row
                // left by one run reaches the next.
                ++k;
                SCOPED_TRACE(fmt::format("{} {} {}", method, approved ? "approved" : "open", role));
                auto c = signed_in(role);
                // The order matters: first the set-up, while the month is open, then the approval,
                // and the row counts last, so that neither of the first two steps looks like the
                // work of the call under test.
                const json params = it->second.params(*this, *admin, k);
                if (approved) {
                    ASSERT_EQ(
                        error_of(admin->call("setAprovaMes", {"0001", month_first(k), false})),
                        "(ok)");
                }
                const auto before = stored();
                // The expected refusal is the same for all three roles: an approved month stays
                // closed even to those who may approve or administer.
                EXPECT_EQ(error_of(c->call(method, params)), approved ? locked(k) : "(ok)");
                if (approved) {
                    EXPECT_EQ(stored(), before) << "a refused write changed the database";
                } else {
                    // For the undo methods the difference comes from rows or live batches going
                    // away, hence a test for "different" and not for "more".
                    EXPECT_NE(stored(), before) << "an allowed write wrote nothing";
                }
            }
    }
}

// Only the third line of the file falls in the approved month. The first has the same month in an
// open branch and the second another month, so both would be accepted alone and must still not be
// stored.
TEST_P(Approval, AnImportWithOneApprovedMonthIsRefusedWhole) {
    auto admin = signed_in("admin");
    ASSERT_EQ(error_of(admin->call("setAprovaMes", {"0002", month_first(1), false})), "(ok)");
    const std::string file = ::testing::TempDir() + "approval-import.csv";
    // The stream is a temporary destroyed at the end of this statement, which flushes and closes
    // the file before the import opens it.
    std::ofstream(file) << "CDFILIAL;CDLOJA;DTMETAVNDLOJ;VRMETAVNDLOJ\n"
                        << "0001;1;" << month_day(1, 5) << ";10\n"
                        << "0001;1;" << month_day(2, 5) << ";10\n"
                        << "0002;1;" << month_day(1, 5) << ";10\n";
    server::ImportRequest r;
    r.path = file;
    const auto before = stored();
    try {
        // The import is called directly, not over HTTP, so the refusal arrives as an exception
        // whose text must be the same message the methods answer with.
        server::import_daily_targets(db_url(), r);
        ADD_FAILURE() << "the import was not refused";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), locked(1, "0002"));
    }
    EXPECT_EQ(stored(), before);
    // Reopened, the same file goes in.
    ASSERT_EQ(error_of(admin->call("setReabreMes", {"0002", month_first(1), "correção"})), "(ok)");
    // All three lines are written now, which also shows that the approval was the only thing wrong
    // with the file.
    EXPECT_EQ(server::import_daily_targets(db_url(), r).written, 3u);
    std::remove(file.c_str());
}

// Each call reaches month 5 of branch 0001 together with a month or branch that is open; the open
// part must not be written either.
TEST_P(Approval, ATransferPlanOrChangeSetTouchingOneApprovedMonthIsRefusedWhole) {
    auto admin = signed_in("admin");
    // Month 5 of branch 0001 approved; months 4 and 6 and branch 0002 open.
    ASSERT_EQ(error_of(admin->call("setAprovaMes", {"0001", month_first(5), false})), "(ok)");
    // Month 3 is April 2030, so the 30 days fill it exactly. Each day's target is its own number,
    // which is why the change set below names 2.0 as the old value of day 2.
    for (int day = 1; day <= 30; ++day)
        put_daily("0001", "2", month_day(3, day), day);
    const auto before = stored();
    struct Case {
        const char* what;
        const char* method;
        json params;
    };
    // The transfer's destination runs from 20/05/2030 to 18/06/2030, 12 + 18 = 30 days, matching
    // the 30 origin days. In the first change set it is the new row of the modification that
    // reaches the approved month; its old row lies in an open one.
    const Case cases[] = {
        {"transfer of a month into the end of one and the start of the next", "getConfMetaVndLoja",
         json{month_day(4, 20), month_day(5, 18), "", "T", "", "2", "T", month_day(3, 1),
              month_day(3, 30), "0001"}},
        {"plan of every branch", "setPlanDistribui",
         json{"", "T", "", "T", month_first(5), 620.0, "1;1;1;1;1;1;1", "", true, false}},
        {"change set of two months", "SetObjVenda",
         json{wire::to_json(daily_changes(
             {{wire::Change::Op::Insert, {}, daily_row("0002", "1", month_day(5, 2), 1.0)},
              {wire::Change::Op::Modify, daily_row("0001", "2", month_day(3, 2), 2.0),
               daily_row("0001", "2", month_day(5, 2), 2.0)}}))}},
        {"product change set of two months", "setMETAVNDPRODLOJA",
         json{wire::to_json(
                  product_changes({{wire::Change::Op::Insert,
                                    {},
                                    product_row("0001", "1", month_first(6), "P111", 1.0)},
                                   {wire::Change::Op::Insert,
                                    {},
                                    product_row("0001", "1", month_first(5), "P111", 1.0)}})),
              false}},
    };
    // One set of counts serves all the cases, because each refused call must leave the database as
    // the previous one found it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(error_of(admin->call(c.method, c.params)), locked(5));
        EXPECT_EQ(stored(), before);
    }
    // What the screens ask before they write: the approved months the destination reaches.
    const wire::DataPacket found = packet_of(
        admin->call("getMesesAprovados", {"", "T", "", "T", month_day(4, 20), month_day(6, 1)}));
    // The range touches months 4, 5 and 6 in every branch, but only the approved one is listed, as
    // its branch and the month's first day.
    ASSERT_EQ(found.rows.size(), 1u);
    EXPECT_EQ(found.rows[0][0], wire::Value(std::string("0001")));
    EXPECT_EQ(found.rows[0][1], wire::Value(date(month_first(5))));
    EXPECT_TRUE(packet_of(admin->call("getMesesAprovados",
                                      {"0002", "F", "", "T", month_day(4, 20), month_day(6, 1)}))
                    .rows.empty());
}

// Follows one month through approval, reopening, a change, approval without replacing the
// original, reopening again and approval with replacement, comparing the original with the current
// targets at each stage.
TEST_P(Approval, TheOriginalPlanIsTheMonthAsApprovedAndIsReplacedOnlyWhenAsked) {
    auto approver = signed_in("aprovador");
    for (const char* store : {"1", "12"})
        for (int day : {1, 15, 31})
            put_daily("0001", store, fmt::format("2026-05-{:02}", day), day * 10.5);
    put_product_target("0001", "12", "2026-05-01", "P111", 3.5);
    // Outside the month or the branch: not part of the original.
    put_daily("0001", "1", "2026-06-01", 1);
    put_daily("0001", "1", "2026-04-30", 1);
    put_daily("0002", "1", "2026-05-02", 1);
    put_product_target("0002", "1", "2026-05-01", "P111", 1);

    // Turns a table's May rows of branch 0001 into text such as "1|5-15|157.5". The fixed ORDER BY
    // lets the current and original tables be compared as plain vectors.
    const auto daily_of = [this](const char* table) {
        std::vector<std::string> rows;
        soci::rowset<soci::row> rs =
            (sql().prepare << fmt::format("SELECT CDLOJA, DTMETAVNDLOJ, VRMETAVNDLOJ FROM {}"
                                          " WHERE CDFILIAL = '0001' AND DTMETAVNDLOJ BETWEEN"
                                          " '2026-05-01' AND '2026-05-31'"
                                          " ORDER BY CDLOJA, DTMETAVNDLOJ",
                                          table));
        for (const soci::row& r : rs) {
            std::tm d = r.get<std::tm>(1);
            // tm_mon counts from 0, hence the + 1.
            rows.push_back(fmt::format("{}|{}-{}|{}", r.get<std::string>(0), d.tm_mon + 1,
                                       d.tm_mday, r.get<double>(2)));
        }
        return rows;
    };
    const auto products_of = [this](const char* table) {
        return count(fmt::format("SELECT COUNT(*) FROM {} WHERE CDFILIAL = '0001'", table));
    };

    // The date is the 17th, yet the whole month is approved: any day stands for its month.
    const auto approved = approver->call("setAprovaMes", {"0001", "2026-05-17", false});
    ASSERT_EQ(error_of(approved), "(ok)");
    // The answer counts the rows copied into the original: 2 stores × 3 days = 6 daily targets,
    // plus 1 product target.
    EXPECT_EQ(std::get<std::int64_t>(packet_of(approved).rows.at(0).at(0)), 7);
    EXPECT_EQ(daily_of("METAVNDLOJAORIG"), daily_of("METAVNDLOJA"));
    EXPECT_EQ(daily_of("METAVNDLOJAORIG").size(), 6u);
    EXPECT_EQ(products_of("METAVNDPRODLOJAORIG"), 1);
    // daily_of filters by branch and month, so only this unfiltered count shows that the rows of
    // April, June and branch 0002 were not copied.
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJAORIG"), 6);
    // The summary of the branch shows each store's original beside its total: 1, 15 and 31
    // times 10.5 for both stores; store 2 has no original.
    const wire::DataPacket summary =
        packet_of(approver->call("getResumoObjVenda", {"0001", "", "2026-05-01", "2026-05-31"}));
    const int at_store = summary.field_index("CDLOJA"),
              at_original = summary.field_index("VRORIGINAL");
    // The index is checked before the loop casts it to an unsigned type, where a negative value
    // would become a huge one.
    ASSERT_GE(at_original, 0);
    std::map<std::string, wire::Value> originals;
    for (const wire::Row& r : summary.rows)
        originals[std::get<std::string>(r[static_cast<std::size_t>(at_store)])] =
            r[static_cast<std::size_t>(at_original)];
    // (1 + 15 + 31) × 10.5 = 493.5.
    EXPECT_EQ(originals["1"], wire::Value(493.5));
    EXPECT_EQ(originals["12"], wire::Value(493.5));
    EXPECT_TRUE(wire::is_null(originals["2"]));

    // Asking to replace the original does not get round this: a month has to be reopened before it
    // can be approved again.
    EXPECT_EQ(error_of(approver->call("setAprovaMes", {"0001", "2026-05-01", true})),
              "Mês 05/2026 da filial 0001 já está aprovado.");
    const wire::DataPacket listed = packet_of(approver->call("getAprovacoes", {"0001"}));
    ASSERT_EQ(listed.rows.size(), 1u);
    EXPECT_EQ(listed.rows[0][2], wire::Value(std::string("Aprovado")));
    EXPECT_EQ(listed.rows[0][3], wire::Value(std::string("aprovador")));
    EXPECT_EQ(listed.rows[0][4], wire::Value(std::string("2026-03-02 09:00:00")));

    // Reopening needs a reason; a reopened month takes changes and keeps its original.
    EXPECT_EQ(error_of(approver->call("setReabreMes", {"0001", "2026-05-01", "  "})),
              "Informe o motivo da reabertura.");
    ASSERT_EQ(error_of(approver->call("setReabreMes", {"0001", "2026-05-01", "loja 12 reformada"})),
              "(ok)");
    EXPECT_EQ(error_of(approver->call("setReabreMes", {"0001", "2026-05-01", "de novo"})),
              "Mês 05/2026 da filial 0001 não está aprovado.");
    // The original is kept aside here because the next approval must leave it untouched, while the
    // current targets move away from it.
    const auto original = daily_of("METAVNDLOJAORIG");
    sql() << "UPDATE METAVNDLOJA SET VRMETAVNDLOJ = 1 WHERE CDFILIAL = '0001' AND CDLOJA = '12'";
    // Without a real difference, the check after the next approval would pass whether or not the
    // original had been replaced.
    ASSERT_NE(daily_of("METAVNDLOJA"), original);

    // Approved again without asking: the first original stays.
    ASSERT_EQ(error_of(approver->call("setAprovaMes", {"0001", "2026-05-01", false})), "(ok)");
    EXPECT_EQ(daily_of("METAVNDLOJAORIG"), original);
    ASSERT_EQ(error_of(approver->call("setReabreMes", {"0001", "2026-05-01", "ajuste"})), "(ok)");
    // Asked: the original is the month as it is now.
    ASSERT_EQ(error_of(approver->call("setAprovaMes", {"0001", "2026-05-01", true})), "(ok)");
    EXPECT_EQ(daily_of("METAVNDLOJAORIG"), daily_of("METAVNDLOJA"));

    // The month's history: each event with who, and the reasons of the reopenings.
    const wire::DataPacket h = packet_of(approver->call("getHistAprovacao", {"0001"}));
    // Each event becomes "event|user|reason"; approvals carry a null reason, shown as nothing
    // after the last bar.
    std::vector<std::string> events;
    for (const wire::Row& r : h.rows)
        events.push_back(std::get<std::string>(r[5]) + "|" + std::get<std::string>(r[3]) + "|" +
                         (wire::is_null(r[6]) ? "" : std::get<std::string>(r[6])));
    // Oldest first, and only what took effect: the repeated approval and the two refused
    // reopenings leave no event.
    EXPECT_EQ(events,
              (std::vector<std::string>{
                  "Aprovação|aprovador|", "Reabertura|aprovador|loja 12 reformada",
                  "Aprovação|aprovador|", "Reabertura|aprovador|ajuste", "Aprovação|aprovador|"}));
    // A reopening concerns the whole month of the branch, so its audit row has no store. Two
    // reopenings succeeded, hence two rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM AUDITMETAVND WHERE CDFILIAL = '0001'"
                    " AND NMMETODO = 'setReabreMes' AND CDLOJA IS NULL"),
              2);
}

OBJV_ON_BOTH_BACKENDS(Approval);

namespace {

// Approvals and writes at once, without sign-in: writers insert and delete daily and product
// targets of one month over and over while the month is approved and reopened.
class ApprovalRace : public ServerTest {};

} // namespace

// Four writer threads keep toggling their own targets while this thread opens and approves the
// month in six rounds. Approval copies the month into the original tables, so a write that got in
// afterwards would show as a difference between the two.
TEST_P(ApprovalRace, NoWriteGetsIntoAnApprovedMonth) {
    constexpr int writers = 4, rounds = 6;
    std::atomic<bool> done{false};
    std::atomic<int> refused{0}, written{0};
    // Writers only collect unexpected errors here, under the mutex; the main thread checks the
    // list once they have ended.
    std::vector<std::string> failures;
    std::mutex failures_mutex;
    const auto fail = [&](std::string what) {
        std::lock_guard lock(failures_mutex);
        failures.push_back(std::move(what));
    };
    const std::string lock_message = "Mês 07/2026 da filial 0001 aprovado: alterações bloqueadas.";
    std::vector<std::thread> threads;
    // w is captured by value because the loop goes on changing it while the threads start;
    // everything else is shared by reference and outlives them, as they are joined before the
    // function ends.
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            auto c = new_client();
            // Each writer owns its days and one product; it knows which of them it stored.
            const std::string product = w % 2 ? "P111" : "P211";
            // Together with the product this gives each writer a pair of its own: 1/P211, 1/P111,
            // 12/P211 and 12/P111. No two writers ever touch the same row, so an error other than
            // the lock message is a real failure.
            const std::string store = w < 2 ? "1" : "12";
            bool product_stored = false;
            std::vector<bool> days_stored(7, false);
            for (int i = 0; !done; ++i) {
                const int d = i % 7;
                // Writer 0 has days 1–7, writer 1 days 8–14, writer 2 days 15–21 and writer 3 days
                // 22–28, all within July.
                const std::string day = fmt::format("2026-07-{:02}", 1 + w * 7 + d);
                // Every fifth turn (i = 4, 9, 14 and so on) writes the product target instead of a
                // day. As 5 and 7 share no factor, no day is left out for good.
                const bool product_turn = i % 5 == 4;
                wire::RpcResponse r;
                if (product_turn) {
                    const wire::Row row = product_row("0001", store, "2026-07-01", product, 2.0);
                    r = c->call(
                        "setMETAVNDPRODLOJA",
                        {wire::to_json(product_changes(
                             {product_stored ? wire::Change{wire::Change::Op::Delete, row, {}}
                                             : wire::Change{wire::Change::Op::Insert, {}, row}})),
                         false});
                } else {
                    // The value depends only on d, so the row a later delete names is identical to
                    // the one that was inserted.
                    const wire::Row row = daily_row("0001", store, day, 5.0 + d);
                    r = c->call(
                        "SetObjVenda",
                        {wire::to_json(daily_changes(
                            {days_stored[d] ? wire::Change{wire::Change::Op::Delete, row, {}}
                                            : wire::Change{wire::Change::Op::Insert, {}, row}}))});
                }
                const std::string e = error_of(r);
                // The writer's memory of what is stored changes only on success. After a refusal
                // the same insert or delete is tried again on that row's next turn, so memory and
                // database stay in step.
                if (e == "(ok)") {
                    ++written;
                    if (product_turn)
                        product_stored = !product_stored;
                    else
                        days_stored[d] = !days_stored[d];
                } else if (e == lock_message) {
                    ++refused;
                } else {
                    fail(e);
                }
            }
        });

    auto approver = new_client();
    // The query has no ORDER BY, so rows go into a multiset, which compares equal whatever order
    // they come in and still notices duplicates.
    const auto rows_of = [this](const std::string& table, const char* value) {
        std::multiset<std::string> rows;
        soci::rowset<soci::row> rs =
            (sql().prepare << fmt::format("SELECT CDLOJA, DTMETAVNDLOJ, {} FROM {}"
                                          " WHERE CDFILIAL = '0001' AND DTMETAVNDLOJ BETWEEN"
                                          " '2026-07-01' AND '2026-07-31'",
                                          value, table));
        for (const soci::row& r : rs) {
            const std::tm d = r.get<std::tm>(1);
            rows.insert(
                fmt::format("{}|{}|{}", r.get<std::string>(0), d.tm_mday, r.get<double>(2)));
        }
        return rows;
    };
    for (int round = 0; round < rounds; ++round) {
        // Leaves the month open for a while so that writers can get changes in before the
        // approval.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        // The original must be replaced in each round; otherwise later rounds would compare the
        // month with the targets of the first approval.
        ASSERT_EQ(error_of(approver->call("setAprovaMes", {"0001", "2026-07-01", true})), "(ok)");
        // While approved, the month must stay the original, however hard the writers try.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        EXPECT_EQ(rows_of("METAVNDLOJA", "VRMETAVNDLOJ"),
                  rows_of("METAVNDLOJAORIG", "VRMETAVNDLOJ"))
            << "round " << round;
        EXPECT_EQ(rows_of("METAVNDPRODLOJA", "QTOBJPRODVENDA"),
                  rows_of("METAVNDPRODLOJAORIG", "QTOBJPRODVENDA"))
            << "round " << round;
        ASSERT_EQ(error_of(approver->call("setReabreMes", {"0001", "2026-07-01", "rodada"})),
                  "(ok)");
    }
    done = true;
    // Each writer finishes the call it is in and then sees done. Only after all are joined can
    // failures be read without the mutex.
    for (auto& t : threads)
        t.join();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    // Both sides of the race happened.
    EXPECT_GT(written.load(), 0);
    // If no write had met an approved month, the comparisons above would have passed without
    // testing the lock at all.
    EXPECT_GT(refused.load(), 0);
}

// TEST_P tests run only for the parameters given by an instantiation; this one runs the race once
// on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, ApprovalRace,
                         ::testing::Values(server::EngineKind::SQLite, server::EngineKind::PostgreSQL),
                         backend_test_name);
