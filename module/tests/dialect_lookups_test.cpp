// Every lookup query of every screen in every dialect, on a real database of an engine that
// runs it: the standard text on SQLite and PostgreSQL, the Oracle and SQL Server texts on
// PostgreSQL, the InterBase text on Firebird. The queries are the screens' own, built by the
// screens' code and found on the open forms; each case gives the same rows in every dialect for
// the same data, and a null parameter that stands for "any" matches every row.
#include "screen_fixture.hpp"

#include "objv/host/process_scope.hpp"
#include "objv/server/database.hpp"
#include "objv/server/server.hpp"
#include "support/test_database.hpp"

#include <gtest/gtest.h>
#include <soci/soci.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace objv::test {
namespace {

namespace srv = objv::server;
using host::Dialect;

// Rows the queries read, on every engine. Codes of digits as the screens' masks give them.
const char* const kRows[] = {
    "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'Matriz Centro')",
    "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0002', 'Filial Norte')",
    "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0003', 'Filial Sul')",
    "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', '12', 'Loja Doze')",
    "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0001', '13', 'Loja Treze')",
    "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0002', '21', 'Loja Vinte e Um')",
    "INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES ('0003', '31', 'Loja Praça')",
    "INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, CDNVPRODUTO) "
    "VALUES ('P1', '01', 'Arroz', '1')",
    "INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, CDNVPRODUTO) "
    "VALUES ('P2', '0101', 'Arroz branco', '3')",
};

using Params = std::map<std::string, std::optional<std::string>>;
const std::optional<std::string> null;

struct Case {
    const char* query;
    Params params;
    std::vector<std::string> rows; // the fields of each row joined by '|', in the set's order
};

// The cases of one kind of query, shared by the screens that carry one.
const std::vector<Case> branch_cases(const char* query) {
    const std::vector<std::string> all = {"0001|Matriz Centro", "0002|Filial Norte",
                                          "0003|Filial Sul"};
    return {
        {query, {{"P_CDFILIAL", null}}, all},
        {query, {{"P_CDFILIAL", "0002"}}, {"0002|Filial Norte"}},
        {query, {{"P_CDFILIAL", "0009"}}, {}},
    };
}

const std::vector<Case> store_cases(const char* query) {
    return {
        {query, {{"P_CDFILIAL", "0001"}, {"P_CDLOJA", null}}, {"12|Loja Doze", "13|Loja Treze"}},
        {query, {{"P_CDFILIAL", "0001"}, {"P_CDLOJA", "13"}}, {"13|Loja Treze"}},
        {query, {{"P_CDFILIAL", "0003"}, {"P_CDLOJA", "12"}}, {}},
        // The branch is compared, never a fallback: without one there is no store.
        {query, {{"P_CDFILIAL", null}, {"P_CDLOJA", null}}, {}},
    };
}

// The destination lists: a list of codes joined by ';', or the flag "T" for every one.
const std::vector<Case> destination_cases() {
    const std::string d12 = "000112|0001|12|Loja Doze", d13 = "000113|0001|13|Loja Treze",
                      d21 = "000221|0002|21|Loja Vinte e Um", d31 = "000331|0003|31|Loja Praça";
    return {
        {"qryFilialDestino",
         {{"P_CDFILIAL", null}, {"P_TCDFILIAL", "T"}},
         {"0001|Matriz Centro", "0002|Filial Norte", "0003|Filial Sul"}},
        {"qryFilialDestino",
         {{"P_CDFILIAL", "0001;0003"}, {"P_TCDFILIAL", null}},
         {"0001|Matriz Centro", "0003|Filial Sul"}},
        {"qryFilialDestino", {{"P_CDFILIAL", null}, {"P_TCDFILIAL", null}}, {}},
        {"qryLojaDestino",
         {{"P_CDFILIAL", null}, {"P_TCDFILIAL", "T"}, {"P_CODIGO", null}, {"P_TCODIGO", "T"}},
         {d12, d13, d21, d31}},
        {"qryLojaDestino",
         {{"P_CDFILIAL", "0001;0002"},
          {"P_TCDFILIAL", null},
          {"P_CODIGO", null},
          {"P_TCODIGO", "T"}},
         {d12, d13, d21}},
        {"qryLojaDestino",
         {{"P_CDFILIAL", null},
          {"P_TCDFILIAL", "T"},
          {"P_CODIGO", "000113;000331"},
          {"P_TCODIGO", null}},
         {d13, d31}},
        {"qryLojaDestino",
         {{"P_CDFILIAL", "0002"},
          {"P_TCDFILIAL", null},
          {"P_CODIGO", "000113;000221"},
          {"P_TCODIGO", null}},
         {d21}},
        {"qryLojaDestino",
         {{"P_CDFILIAL", null}, {"P_TCDFILIAL", null}, {"P_CODIGO", null}, {"P_TCODIGO", null}},
         {}},
        // The scope line counts every store; the choice is matched on whole codes afterwards.
        {"qryEscopoDestino", {}, {"0001|12", "0001|13", "0002|21", "0003|31"}},
    };
}

// Every screen's queries by the class of its form.
const std::map<std::string, std::vector<Case>>& screen_cases() {
    static const std::map<std::string, std::vector<Case>> cases = [] {
        std::map<std::string, std::vector<Case>> c;
        auto add = [&c](const char* form, const std::vector<Case>& more) {
            c[form].insert(c[form].end(), more.begin(), more.end());
        };
        add("TfrmObjtVenda", branch_cases("qryFilial"));
        add("TfrmObjtVenda", store_cases("qryLoja"));
        add("TfrmObjtVenda",
            {
                {"qryTestaNivel", {{"P_CDARVPROD", "0101"}, {"P_CDNVPRODUTO", "3"}}, {"P2|3|0101"}},
                {"qryTestaNivel", {{"P_CDARVPROD", "01"}, {"P_CDNVPRODUTO", "3"}}, {}},
                {"qryTestaNivel", {{"P_CDARVPROD", null}, {"P_CDNVPRODUTO", "1"}}, {}},
                {"qryTestaNivel", {{"P_CDARVPROD", "01"}, {"P_CDNVPRODUTO", null}}, {}},
                {"qryNivelMax", {}, {"3"}},
            });
        add("TfrmObjtVndAutomatico", branch_cases("qryFilialOrigem"));
        add("TfrmObjtVndAutomatico", store_cases("qryLojaOrigem"));
        add("TfrmObjtVndAutomatico", destination_cases());
        add("TfrmPlanObjtVenda", destination_cases());
        add("TfrmRelObjtVenda", branch_cases("qryFilial"));
        add("TfrmRelObjtVenda", store_cases("qryLoja"));
        return c;
    }();
    return cases;
}

// The person: nothing of these sessions asks, so a question or a lookup fails the test.
class QuietPerson : public QueuedPerson {
public:
    void show_message(host::MsgKind, const std::string& text) override { messages.push_back(text); }
    bool choose_row(const host::LookupRequest&) override {
        ADD_FAILURE() << "unexpected lookup";
        return false;
    }
    std::optional<std::vector<std::string>> choose_rows(const host::ChoiceRequest&) override {
        ADD_FAILURE() << "unexpected multiple choice";
        return std::nullopt;
    }
    std::vector<std::string> messages;
};

struct Setup {
    srv::EngineKind engine; // the database the texts run on
    Dialect dialect;        // the texts the shell is set to
};

std::string setup_name(const Setup& s) {
    std::string engine = srv::testing::engine_name(s.engine);
    std::string texts(host::dialect_name(s.dialect));
    texts[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(texts[0])));
    return texts + "On" + engine;
}

void PrintTo(const Setup& s, std::ostream* os) {
    *os << setup_name(s);
}

class DialectLookups : public ScreenFixture, public ::testing::WithParamInterface<Setup> {
protected:
    void SetUp() override {
        if (!lookup_db_.available()) {
            if (srv::testing::running_in_ci())
                FAIL() << lookup_db_.unavailable_reason();
            GTEST_SKIP() << lookup_db_.unavailable_reason();
        }
        // The screens open as the shell opens them, on the session's own SQLite database; they
        // need no rows of it.
        ASSERT_NO_FATAL_FAILURE(open_database());
        start_shell(person_);
        load_module();
        act([this] { module().IniProc(); });
        for (const char* button : {"sbtAutomatico", "sbtPlanejamento"})
            act([this, button] { form("TfrmObjtVenda").get<tk::Button>(button).user_click(); });
        act([this] { load_module_file(OBJV_REPORT_MODULE_FILE).IniProc(); });
        ASSERT_TRUE(person_.messages.empty()) << person_.messages.front();

        srv::init_database(lookup_db_.url(), "");
        auto session = srv::open_session(lookup_db_.url());
        for (const char* row : kRows)
            *session << row;
        lookups_.emplace();
        lookups_->attach_database(std::move(session), GetParam().dialect);
    }

    void TearDown() override {
        lookups_.reset();
        ScreenFixture::TearDown();
    }

    static tk::Form& form(const std::string& class_name) {
        for (auto* f : tk::app().forms())
            if (f->class_name() == class_name)
                return *f;
        throw std::logic_error("no open screen " + class_name);
    }

    static std::vector<std::string> rows_of(host::TADOIBQuery& q) {
        std::vector<std::string> out;
        auto& set = q.Query();
        for (set.first(); !set.eof(); set.next()) {
            std::string row;
            for (const auto& f : set.fields())
                row += (row.empty() ? "" : "|") + f->as_string();
            out.push_back(row);
        }
        return out;
    }

    QuietPerson person_;
    srv::testing::TestDatabase lookup_db_{GetParam().engine};
    std::optional<host::ProcessScope> lookups_; // the database the lookups run on
};

TEST_P(DialectLookups, EveryQueryOfEveryScreenGivesTheSameRowsInEveryDialect) {
    // The table covers every query the screens carry, each parameter both null and set, so
    // that a query added to a screen cannot miss its run in every dialect.
    for (auto* f : tk::app().forms()) {
        for (const auto& control : f->controls()) {
            auto* q = dynamic_cast<host::TADOIBQuery*>(control.get());
            if (!q)
                continue;
            SCOPED_TRACE(f->class_name() + "." + q->name());
            std::vector<const Case*> of_query;
            if (auto it = screen_cases().find(f->class_name()); it != screen_cases().end())
                for (const auto& c : it->second)
                    if (c.query == q->name())
                        of_query.push_back(&c);
            ASSERT_FALSE(of_query.empty()) << "no case runs this query";
            for (const auto& [name, param] : q->GetIBParams().all()) {
                bool was_null = false, was_set = false;
                for (const auto* c : of_query)
                    if (auto p = c->params.find(name); p != c->params.end())
                        (p->second ? was_set : was_null) = true;
                EXPECT_TRUE(was_null && was_set) << name << " is not run both null and set";
            }
        }
    }

    for (const auto& [class_name, cases] : screen_cases()) {
        auto& f = form(class_name);
        for (const auto& c : cases) {
            std::string trace = class_name + "." + c.query;
            for (const auto& [name, value] : c.params)
                trace += " " + name + "=" + value.value_or("null");
            SCOPED_TRACE(trace);
            auto& q = f.get<host::TADOIBQuery>(c.query);
            // A case gives every parameter, so that none keeps the value of the case before.
            ASSERT_EQ(c.params.size(), q.GetIBParams().all().size());
            q.Close();
            for (const auto& [name, value] : c.params)
                if (value)
                    q.ParamByName(name) = *value;
                else
                    q.ParamByName(name).Clear();
            ASSERT_NO_THROW(q.Open());
            EXPECT_EQ(rows_of(q), c.rows);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, DialectLookups,
                         ::testing::Values(Setup{srv::EngineKind::SQLite, Dialect::SQLite},
                                           Setup{srv::EngineKind::PostgreSQL, Dialect::PostgreSQL},
                                           Setup{srv::EngineKind::PostgreSQL, Dialect::Oracle},
                                           Setup{srv::EngineKind::PostgreSQL, Dialect::MSSQL},
                                           Setup{srv::EngineKind::Firebird, Dialect::InterBase}),
                         [](const auto& info) { return setup_name(info.param); });

} // namespace
} // namespace objv::test
