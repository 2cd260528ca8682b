// Plans and imports as batches: each run listed in the audit trail, undone back to exactly the
// targets that were there, refused once its days changed, and only for the branches the user
// may write; on every engine.
#include "support/signed_in_fixture.hpp"

#include "files/target_import.hpp"
#include "methods/errors.hpp"
#include "storage/storage.hpp"

#include <fmt/format.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

using namespace objv;
using namespace objv::server::testing;
using nlohmann::json;

namespace {

// Compared with the server's reply as a whole string, so the wording here and in the server must
// change together. The two literals join into one sentence, and the space before the closing quote
// of the first belongs to it.
constexpr const char* batch_changed =
    "O lote não pode ser desfeito: metas dos dias que ele gravou foram alteradas, excluídas ou "
    "gravadas por outro lote depois.";

// Fixture for batch tests. A test writes targets through a plan, an import or a transfer, takes
// the batch id from the reply, and compares targets() before and after undo(). Setup and
// inspection go straight to the database through sql(), while plans and undos go through an RPC
// client with a user's session.
class TargetBatches : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so control
        // still comes back here. Without this check the sign-in would be tried on a server or
        // database that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        admin_ = signed_in("admin");
        // mkdtemp overwrites the X's in place with the unique name, so it needs a writable array
        // rather than a pointer to a literal; dir_ is copied from it after the call.
        char tmpl[] = "/tmp/objv-batches-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // gtest runs TearDown even after a SetUp that skipped or failed. dir_ is then still empty,
        // and there is no directory to remove.
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
        SignedInTest::TearDown();
    }

    // Every daily target, values to the last bit: an undo must give back the same doubles.
    std::vector<std::string> targets() {
        std::vector<std::string> out;
        soci::rowset<soci::row> rs =
            (sql().prepare << "SELECT CDFILIAL, CDLOJA, CAST(DTMETAVNDLOJ AS varchar(10)),"
                              " VRMETAVNDLOJ FROM METAVNDLOJA"
                              " ORDER BY CDFILIAL, CDLOJA, DTMETAVNDLOJ");
        // 17 significant digits tell any two doubles apart: a stored 0.1 prints as
        // 0.10000000000000001, giving "0001/2 2026-03-05=0.10000000000000001". With the ORDER BY,
        // two snapshots are equal exactly when they hold the same days with the same bits.
        for (const soci::row& r : rs)
            out.push_back(fmt::format("{}/{} {}={:.17g}", r.get<std::string>(0),
                                      r.get<std::string>(1), r.get<std::string>(2),
                                      r.get<double>(3)));
        return out;
    }

    // The targets the plans start from: last year's March of two stores, and this March's
    // own rows, one with a value no short decimal gives.
    void put_history() {
        // The step from last year is 364 days, 52 whole weeks, so weekdays line up: Sunday
        // 2025-03-02 lands on Sunday 2026-03-01, and Monday the 3rd on Monday the 2nd.
        put_daily("0001", "1", "2025-03-02", 100); // to 2026-03-01
        put_daily("0001", "1", "2025-03-03", 200); // to 2026-03-02, a closed day
        put_daily("0001", "12", "2025-03-10", 50.1);
        put_daily("0001", "1", "2026-03-31", 999.0 / 7.0);
        put_daily("0001", "2", "2026-03-05", 0.1);
        // A row of a branch that plan() does not name. targets() covers both branches, so a plan
        // or an undo that reached too far would show up in the comparison.
        put_daily("0002", "1", "2026-03-01", 80);
    }

    // Runs a plan on branch 0001 for March 2026 with day 2 closed; its batch.
    std::string plan(RpcClient& c, const char* method, bool replace, bool simulate = false) {
        // Both parameter lists are positional and end alike: the closed day "2", then replace,
        // then simulate. The date may be any day of the month to plan: the 15th and the 10th both
        // lead to audit rows dated 2026-03-01.
        const json params =
            std::string(method) == "setPlanHistorico"
                ? json{"0001", "", "", "T", "2026-03-15", 1, 10.0, "2", replace, simulate}
                : json{"0001",          "",  "",      "T",     "2026-03-10", 310.0,
                       "1;1;1;1;1;1;1", "2", replace, simulate};
        const wire::DataPacket p = packet_of(c.call(method, params));
        const int i = p.field_index("NRLOTE");
        // A missing field gets a text of its own. The simulation check expects "", so returning
        // that here would let a reply without NRLOTE pass as a simulation that named no batch.
        if (i < 0 || p.rows.empty())
            return "(no batch field)";
        // get_if yields null when the field holds something other than text, such as a null, and
        // the result is then the empty string.
        const auto* id = std::get_if<std::string>(&p.rows[0][static_cast<std::size_t>(i)]);
        return id ? *id : std::string();
    }

    // The audit rows of 0001/1 in March that name `batch`, as "method op day".
    std::vector<std::string> listed(const std::string& batch) {
        const wire::DataPacket p =
            packet_of(admin_->call("getHistObjVenda", {"0001", "1", "2026-03-01", "2026-03-31"}));
        std::vector<std::string> out;
        // Column 9 is the batch, 3 the method, 4 the operation and 5 the day. Wrapping `batch` in
        // a Value lets rows whose batch column is null compare as unequal, where std::get on them
        // would throw.
        for (const wire::Row& r : p.rows)
            if (r[9] == wire::Value{batch})
                out.push_back(std::get<std::string>(r[3]) + " " + std::get<std::string>(r[4]) +
                              " " + wire::format_iso_date(std::get<wire::Date>(r[5])));
        return out;
    }

    // The temporary stream is closed at the end of its statement, so the file is complete before
    // the path is returned. A second call with the same name truncates the first file, and binary
    // mode keeps line ends as given.
    std::string write_file(const std::string& name, const std::string& text) const {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The import as the server runs it for `who`.
    server::ImportOutcome import_as(const server::Identity* who, const std::string& text,
                                    bool replace) {
        // Calls the import function directly, without HTTP. The header is added here, so `text`
        // holds data lines only. A null `who` ties the run to no user; the tests below get lines
        // of both branches accepted that way.
        server::ImportRequest r;
        r.path = write_file("import.csv", "Filial;Loja;Data;Objetivo\n" + text);
        r.options.replace = replace;
        server::Storage storage(db_url(), 1);
        // The label passed to audit_stamp comes back as the method name in the audit rows, which
        // is why the import test looks for "importação M 2026-03-01".
        server::CallContext context;
        context.who = who;
        return server::import_daily_targets(storage, r, who,
                                            server::audit_stamp(context, "importação"));
    }

    // Gives "(ok)" for success and the server's message for a refusal, so both outcomes are
    // checked with the same string comparison.
    std::string undo(RpcClient& c, const std::string& batch) {
        return error_of(c.call("setDesfazLote", {batch}));
    }

    // Null until SetUp is past its skip check. gtest enters a test body only after a SetUp without
    // skip or fatal failure, so tests may dereference it unchecked.
    std::unique_ptr<RpcClient> admin_;
    std::string dir_;
};

} // namespace

TEST_P(TargetBatches, EachPlanIsListedAndUndoneToExactlyTheTargetsBefore) {
    put_history();
    const std::vector<std::string> before = targets();
    struct Case {
        const char* method;
        bool replace;
    };
    // The four rounds share one database with no cleanup between them. Each starts from `before`
    // only because the previous undo restored it, so a failure in one round can carry over into
    // the next.
    for (const Case& c : {Case{"setPlanHistorico", false}, Case{"setPlanHistorico", true},
                          Case{"setPlanDistribui", false}, Case{"setPlanDistribui", true}}) {
        SCOPED_TRACE(std::string(c.method) + (c.replace ? " substituir" : " preencher"));
        // A simulation writes no batch and names none.
        EXPECT_EQ(plan(*admin_, c.method, c.replace, true), "");
        // Counts open batches only: an undo keeps the LOTEMETA row and fills DTDESFEITO, so from
        // the second round on the table holds the undone batches of earlier rounds.
        EXPECT_EQ(count("SELECT COUNT(*) FROM LOTEMETA WHERE DTDESFEITO IS NULL"), 0);

        const std::string batch = plan(*admin_, c.method, c.replace);
        ASSERT_EQ(batch.size(), 32u) << batch;
        // Guards the undo check below, which would pass without proving anything if the plan had
        // written no targets.
        ASSERT_NE(targets(), before);
        // One audit row stands for the store's whole month, dated on its first day, however many
        // days the plan wrote.
        EXPECT_EQ(listed(batch), std::vector<std::string>{std::string(c.method) + " P 2026-03-01"});

        EXPECT_EQ(undo(*admin_, batch), "(ok)");
        EXPECT_EQ(targets(), before);
        // An undo adds a row of its own, operation X, under the same batch id. The plan's row
        // stays, so the trail grows and nothing is taken out of it.
        EXPECT_EQ(listed(batch), (std::vector<std::string>{std::string(c.method) + " P 2026-03-01",
                                                           "setDesfazLote X 2026-03-01"}));
        EXPECT_EQ(undo(*admin_, batch), "Lote já desfeito.");
        EXPECT_EQ(targets(), before);
    }
    // This id has the 32 characters of a real one but names no batch, so the reply differs from
    // that for a batch already undone.
    EXPECT_EQ(undo(*admin_, "0123456789abcdef0123456789abcdef"), "Lote não encontrado.");
}

TEST_P(TargetBatches, AnUndoIsRefusedOnceADayOfTheBatchChangedSince) {
    using Op = wire::Change::Op;
    // `later` runs between the plan and the attempt to undo it; `refused` says whether it should
    // block the undo.
    struct Case {
        const char* what;
        std::function<void()> later;
        bool refused;
    };
    // What counts is the state of the batch's months at the time of the undo. A later plan blocks
    // it while it stands, but once that plan is undone itself the earlier batch can go too, so
    // overlapping batches are undone newest first.
    const Case cases[] = {
        {"a planned day changed",
         [this] {
             // The old row comes first and the new one second. 110 is what the plan wrote for
             // March 1: the 100 of 2025-03-02 raised by 10 %.
             ASSERT_EQ(
                 error_of(admin_->call(
                     "SetObjVenda", {wire::to_json(daily_changes(
                                        {{Op::Modify, daily_row("0001", "1", "2026-03-01", 110.0),
                                          daily_row("0001", "1", "2026-03-01", 1.0)}}))})),
                 "(ok)");
         },
         true},
        {"a day of the month it left empty typed in",
         [this] {
             // Day 2 was closed, so the plan wrote no row there. The undo is refused all the same,
             // because a batch answers for whole months of its stores and not just for the rows it
             // wrote.
             ASSERT_EQ(error_of(admin_->call(
                           "SetObjVenda",
                           {wire::to_json(daily_changes(
                               {{Op::Insert, {}, daily_row("0001", "1", "2026-03-02", 1.0)}}))})),
                       "(ok)");
         },
         true},
        {"a transfer into a day it left empty",
         [this] {
             // The adjacent literals "0001" and "1" join into one argument, the store key 00011:
             // branch 0001, store 1. The call copies the 80 of 0002/1 on March 1 into the closed
             // March 2.
             ASSERT_EQ(error_of(admin_->call("getConfMetaVndLoja",
                                             {"2026-03-02", "2026-03-02", "0001", "F",
                                              "0001"
                                              "1",
                                              "1", "F", "2026-03-01", "2026-03-01", "0002"})),
                       "(ok)");
         },
         true},
        {"a later plan over its days", [this] { plan(*admin_, "setPlanDistribui", true); }, true},
        {"a later plan over its days, undone since",
         [this] { ASSERT_EQ(undo(*admin_, plan(*admin_, "setPlanDistribui", true)), "(ok)"); },
         false},
        {"a change in another month",
         [this] {
             // April lies outside the month the batch covers, so this row blocks nothing and
             // outlives the undo.
             ASSERT_EQ(error_of(admin_->call(
                           "SetObjVenda",
                           {wire::to_json(daily_changes(
                               {{Op::Insert, {}, daily_row("0001", "1", "2026-04-02", 1.0)}}))})),
                       "(ok)");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused case leaves its batch open and its planned targets in place. Emptying these
        // tables gives the next case the same start as the first.
        for (const char* table : {"LOTEMETAANT", "LOTEMETAMES", "LOTEMETA", "LOTETRANSFLOJA",
                                  "LOTETRANSFDIA", "LOTETRANSF", "AUDITMETAVND", "METAVNDLOJA"})
            sql() << std::string("DELETE FROM ") + table;
        put_history();
        const std::string batch = plan(*admin_, "setPlanHistorico", false);
        c.later();
        // Taken after the later change, since a refused undo must keep that change as well as the
        // planned days.
        const std::vector<std::string> after_later = targets();
        if (c.refused) {
            EXPECT_EQ(undo(*admin_, batch), batch_changed);
            EXPECT_EQ(targets(), after_later);
        } else {
            EXPECT_EQ(undo(*admin_, batch), "(ok)");
            // The whole snapshot is not compared here, as the case with the April row rightly ends
            // with one target more than it began with. The planned day must be gone, and the row
            // that was there before must have kept its exact value.
            EXPECT_FALSE(daily("0001", "1", "2026-03-01"));
            EXPECT_EQ(daily("0001", "1", "2026-03-31"), 999.0 / 7.0);
        }
    }
}

TEST_P(TargetBatches, AnImportIsListedAndUndoneToExactlyTheTargetsBefore) {
    put_history();
    const std::vector<std::string> before = targets();
    // New days of two stores in two months, and (replacing) days that hold targets.
    const std::string fresh = "0001;1;10/03/2026;12,5\n0001;1;11/03/2026;13\n"
                              "0001;12;01/04/2026;7\n0002;12;28/02/2026;1\n";
    // Both days hold targets from put_history, 999/7 and 0.1, so the undo of the replacing round
    // has to bring back old values besides removing new rows.
    const std::string over = "0001;1;31/03/2026;1\n0001;2;05/03/2026;2\n";
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "substituir" : "só dias sem objetivo");
        const server::ImportOutcome out =
            import_as(nullptr, replace ? fresh + over : fresh, replace);
        ASSERT_TRUE(out.checked.accepted()) << sheets::problem_report(out.checked);
        // Four new days, plus the two overwritten ones in the replacing round: 4 + 2 = 6.
        EXPECT_EQ(out.written, replace ? 6u : 4u);
        ASSERT_EQ(out.batch.size(), 32u);
        EXPECT_EQ(daily("0001", "1", "2026-03-10"), 12.5);
        // Two days of March were written for 0001/1, yet one row is listed, because the audit
        // groups an import by store and month. The lines for other stores and months fall outside
        // what listed() asks for.
        EXPECT_EQ(listed(out.batch), std::vector<std::string>{"importação M 2026-03-01"});

        EXPECT_EQ(undo(*admin_, out.batch), "(ok)");
        EXPECT_EQ(targets(), before);
        EXPECT_EQ(undo(*admin_, out.batch), "Lote já desfeito.");
    }
    // A file of a header only is refused whole and keeps no batch.
    const long long batches = count("SELECT COUNT(*) FROM LOTEMETA");
    EXPECT_THROW(import_as(nullptr, "", false), sheets::FileError);
    // Compared with the earlier count and not with zero, since the two undone batches of the loop
    // are still in the table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM LOTEMETA"), batches);
    EXPECT_EQ(targets(), before);
}

// An exported month imported back with one value changed and one day added, replacing: only
// those two are written, the batch holds only them, and its undo gives back the month as it was.
TEST_P(TargetBatches, AnExportedFileImportedBackWritesAndUndoesOnlyItsChanges) {
    put_history();
    // Gives 10.25 to 60.25, values that two decimals write exactly. With day 31 from put_history,
    // store 0001/1 then holds seven targets in March.
    for (int day = 1; day <= 6; ++day)
        put_daily("0001", "1", fmt::format("2026-03-{:02}", day), 10.0 * day + 0.25);
    const std::vector<std::string> before = targets();
    const std::string file = dir_ + "/march.csv";
    server::ExportRequest e;
    e.first = sheets::Date{std::chrono::year(2026), std::chrono::March, std::chrono::day(1)};
    e.last = sheets::Date{std::chrono::year(2026), std::chrono::March, std::chrono::day(31)};
    e.stores = "00011";
    server::export_targets(db_url(), e, file);
    // Read in binary so that the CRLF line ends survive; the search and the header cut below
    // depend on them.
    std::string text = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }();
    // Days 1 to 6 and 31; the header goes, import_as writes its own.
    const std::size_t line = text.find("0001;1;05/03/2026;50,25\r\n");
    ASSERT_NE(line, std::string::npos) << text;
    // 23 is the length of the line without its CRLF, so the line end stays. This has to come
    // before the header is erased, because `line` is a position in the text that still has it.
    text.replace(line, 23, "0001;1;05/03/2026;4321,5");
    text.erase(0, text.find("\r\n") + 2);
    const server::ImportOutcome out = import_as(nullptr, text + "0001;1;10/03/2026;9\n", true);
    ASSERT_TRUE(out.checked.accepted()) << sheets::problem_report(out.checked);
    EXPECT_EQ(out.written, 2u);
    EXPECT_EQ(out.checked.new_rows, 1u);
    EXPECT_EQ(out.checked.changed_rows, 1u);
    // Days 1 to 4, 6 and 31: the seven exported rows less day 5. Day 31 holds 999/7 and still
    // counts as unchanged after its way through the file.
    EXPECT_EQ(out.checked.unchanged_rows, 6u);
    EXPECT_EQ(daily("0001", "1", "2026-03-05"), 4321.5);
    EXPECT_EQ(daily("0001", "1", "2026-03-10"), 9.0);
    EXPECT_EQ(undo(*admin_, out.batch), "(ok)");
    EXPECT_EQ(targets(), before);
}

TEST_P(TargetBatches, ATransferIsNotUndoneOverALaterImportOfItsDaysEvenWithItsValues) {
    put_daily("0001", "1", "2026-03-10", 10);
    const wire::DataPacket t = packet_of(
        admin_->call("getConfMetaVndLoja", {"2026-05-10", "2026-05-10", "0001", "F", "", "1", "T",
                                            "2026-03-10", "2026-03-10", "0001"}));
    // Column 1 of the reply is the transfer's batch id. setDesfazTransferencia and setDesfazLote
    // both take it, as the calls below show.
    const std::string transfer = std::get<std::string>(t.rows[0][1]);
    // An import of the same value is no change and writes nothing; two imports that end on the
    // same value rewrote the day: undoing the transfer would remove the later import's row.
    EXPECT_TRUE(import_as(nullptr, "0001;12;10/05/2026;10\n", true).batch.empty());
    const server::ImportOutcome other = import_as(nullptr, "0001;12;10/05/2026;11\n", true);
    const server::ImportOutcome out = import_as(nullptr, "0001;12;10/05/2026;10\n", true);
    ASSERT_TRUE(out.checked.accepted()) << sheets::problem_report(out.checked);
    // Going from 11 back to 10 is a change against the row as it stands, so this import has a
    // batch, unlike the first one.
    ASSERT_FALSE(out.batch.empty());
    EXPECT_EQ(error_of(admin_->call("setDesfazTransferencia", {transfer})),
              "A transferência não pode ser desfeita: metas gravadas por ela foram alteradas ou "
              "excluídas depois.");
    EXPECT_EQ(daily("0001", "12", "2026-05-10"), 10.0);
    // With the imports undone, the transfer is as it was and can go too.
    EXPECT_EQ(undo(*admin_, out.batch), "(ok)");
    // Newest first: undoing `out` put back 11, and this puts back the 10 the transfer wrote. In
    // the other order `other` would find its day written by a later batch.
    EXPECT_EQ(undo(*admin_, other.batch), "(ok)");
    EXPECT_EQ(undo(*admin_, transfer), "(ok)");
    EXPECT_EQ(count("SELECT COUNT(*) FROM METAVNDLOJA WHERE DTMETAVNDLOJ = '2026-05-10'"), 0);
}

TEST_P(TargetBatches, OnlyAUserWhoMayWriteEveryBranchOfABatchImportsOrUndoesIt) {
    put_history();
    // A plan across both branches by the administrator.
    const wire::DataPacket p = packet_of(admin_->call(
        "setPlanDistribui", {"0001;0002", "", "", "T", "2026-03-10", 31.0, "", "", false, false}));
    const std::string batch =
        std::get<std::string>(p.rows[0][static_cast<std::size_t>(p.field_index("NRLOTE"))]);
    // The state to hold on to from here is the one with the plan in it, not put_history's rows:
    // every refusal below has to leave the plan standing.
    const std::vector<std::string> planned = targets();
    // The planner may write 0001 but not 0002. One branch out of reach refuses the whole batch;
    // its 0001 part is not undone alone.
    EXPECT_EQ(undo(*signed_in("planejador"), batch), "Usuário sem acesso à filial 0002.");
    EXPECT_EQ(undo(*signed_in("leitor"), batch), "Usuário sem permissão para alterar metas.");
    EXPECT_EQ(targets(), planned);

    // The import through the server, signed in as a planner of 0001: a line of 0002 is a
    // problem of the file, and nothing is written.
    const std::string header = "Filial;Loja;Data;Objetivo\n";
    auto planner = signed_in("planejador");
    const long long batches = count("SELECT COUNT(*) FROM LOTEMETA");
    // Sent over HTTP so that the user comes from the signed-in session, where import_as is handed
    // an identity by its caller.
    const HttpReply refused =
        planner->post(std::string(server::import_path),
                      header + "0001;1;10/04/2026;1\n0002;1;11/04/2026;1\n", "text/csv");
    // Problems in the file's lines are an answer, not an HTTP error: the status is 200 and the
    // JSON says nothing was accepted. A user without the right to write gets 403 further down.
    ASSERT_EQ(refused.status, 200) << refused.body;
    const json r = json::parse(refused.body);
    EXPECT_EQ(r["aceito"], false);
    EXPECT_EQ(r["gravados"], 0);
    EXPECT_EQ(r["lote"], nullptr);
    EXPECT_EQ(r["relatorio"], "linha 3: Sem permissão para gravar objetivos da filial 0002.\n");
    EXPECT_EQ(targets(), planned);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LOTEMETA"), batches);
    // A reader may not import at all.
    const HttpReply reader = signed_in("leitor")->post(
        std::string(server::import_path), header + "0001;1;10/04/2026;1\n", "text/csv");
    EXPECT_EQ(reader.status, 403);
    EXPECT_NE(reader.body.find("Usuário sem permissão para alterar metas."), std::string::npos);
    EXPECT_EQ(targets(), planned);
    // Its own branch is fine; the batch carries the user, who may undo it.
    const HttpReply own = planner->post(std::string(server::import_path),
                                        header + "0001;1;10/04/2026;1\n", "text/csv");
    const json o = json::parse(own.body);
    EXPECT_EQ(o["gravados"], 1);
    // Exactly one: the plan's batch belongs to admin, and the refused import left none behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM LOTEMETA WHERE CDUSUARIO = 'planejador'"), 1);
    EXPECT_EQ(undo(*planner, o["lote"].get<std::string>()), "(ok)");
    EXPECT_EQ(targets(), planned);
}

// The batch list names each run with who ran it, what it wrote to and how many rows, marks the
// undone ones, and shows a user who is not an administrator only their own.
TEST_P(TargetBatches, TheBatchListNamesEachRunWithWhoWhatAndRowsAndMarksTheUndone) {
    put_history();
    const wire::DataPacket planned = packet_of(admin_->call(
        "setPlanDistribui", {"0001", "", "", "T", "2026-03-10", 310.0, "", "", false, false}));
    // Reads a field of the first row by name. field_index is negative for an unknown name, which
    // becomes a huge index after the cast, so at() throws instead of reading outside the row.
    const auto of = [](const wire::DataPacket& p, const char* name) {
        return p.rows.at(0).at(static_cast<std::size_t>(p.field_index(name)));
    };
    const std::string plan_batch = std::get<std::string>(of(planned, "NRLOTE"));
    const wire::DataPacket copied = packet_of(
        admin_->call("getConfMetaVndLoja", {"2026-05-01", "2026-05-31", "0002", "", "", "1", "T",
                                            "2026-03-01", "2026-03-31", "0001"}));
    const std::string transfer_batch = std::get<std::string>(of(copied, "NRLOTE"));
    auto planner = signed_in("planejador");
    const HttpReply imported =
        planner->post(std::string(server::import_path),
                      "Filial;Loja;Data;Objetivo\n0001;1;10/04/2026;1\n", "text/csv");
    const std::string import_batch = json::parse(imported.body)["lote"].get<std::string>();
    // Allowed although two batches came later: the transfer wrote May of 0002 and the import April
    // of 0001, and neither touches the plan's March.
    EXPECT_EQ(undo(*admin_, plan_batch), "(ok)");

    // "type | user | what | rows | undone" by batch.
    const auto listing = [](RpcClient& c) {
        const wire::DataPacket p = packet_of(c.call("getLotes", json::array()));
        // Keyed by batch id, so the comparisons below do not depend on the order in which getLotes
        // returns its rows.
        std::map<std::string, std::string> out;
        for (const wire::Row& r : p.rows)
            out[std::get<std::string>(r.at(0))] = fmt::format(
                "{} | {} | {} | {} | {}", std::get<std::string>(r.at(3)),
                std::get<std::string>(r.at(2)), std::get<std::string>(r.at(4)),
                std::get<std::int64_t>(r.at(5)), wire::is_null(r.at(6)) ? "-" : "desfeito");
        return out;
    };
    const auto stores = std::get<std::int64_t>(of(planned, "QTLOJAS"));
    // Store and row counts come from the replies and the LOJA table, so the expected text follows
    // the fixture's data. The wording changes with the number: "1 loja" but "2 lojas".
    EXPECT_EQ(
        listing(*admin_),
        (std::map<std::string, std::string>{
            {plan_batch, fmt::format("Planejamento | admin | {} lojas, mês 03/2026 | {} | "
                                     "desfeito",
                                     stores, std::get<std::int64_t>(of(planned, "QTREGISTROS")))},
            {transfer_batch,
             fmt::format("Transferência | admin | 0001/1 de 01/03/2026 a 31/03/2026 para "
                         "01/05/2026 a 31/05/2026, {} | {} | -",
                         count("SELECT COUNT(*) FROM LOJA WHERE CDFILIAL = '0002'") == 1
                             ? "1 loja"
                             : fmt::format("{} lojas", count("SELECT COUNT(*) FROM LOJA "
                                                             "WHERE CDFILIAL = '0002'")),
                         std::get<std::int64_t>(of(copied, "QTREGISTROS")))},
            {import_batch, "Importação | planejador | 1 loja, mês 04/2026 | 1 | -"},
        }));
    // The administrator's plan was on 0001, a branch this user may write, and is still left out:
    // the list goes by who ran a batch, not by its branch.
    EXPECT_EQ(listing(*planner),
              (std::map<std::string, std::string>{
                  {import_batch, "Importação | planejador | 1 loja, mês 04/2026 | 1 | -"}}));
    // A user who ran nothing gets an empty list rather than a refusal.
    EXPECT_TRUE(listing(*signed_in("leitor")).empty());
}

// TEST_P bodies run only through an instantiation; this one runs the suite on both database
// engines.
OBJV_ON_BOTH_BACKENDS(TargetBatches);
