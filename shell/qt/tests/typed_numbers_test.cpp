// Money and quantities typed on the desktop mean what a Brazilian planner reads: "1.800" is one
// thousand eight hundred in the daily grid and in the planning screen's "Total por loja", and a
// text the thousands dot cannot group ("1.8000") is refused with a message instead of being read
// some other way.
#include "desktop_fixture.hpp"

#include "objv/host/connection.hpp"
#include "objv/host/shell_state.hpp"
#include "objv/shell/qt/grid_view.hpp"
#include "objv/toolkit/application.hpp"

#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

using namespace std::chrono;

constexpr const char* kScreen = "TfrmObjtVenda";
constexpr const char* kPlanning = "TfrmPlanObjtVenda";

// The value of each day of store 0001/12 in the month, as the server holds it.
std::map<unsigned, double> month_on_server(wire::Date first, wire::Date last) {
    const auto p = Desktop::call_server("getObjVenda", {"0001", "12", first, last});
    const auto date = static_cast<std::size_t>(p.field_index("DTMETAVNDLOJ"));
    const auto value = static_cast<std::size_t>(p.field_index("VRMETAVNDLOJ"));
    std::map<unsigned, double> out;
    for (const auto& row : p.rows)
        out[static_cast<unsigned>(std::get<wire::Date>(row[date]).day())] =
            std::get<double>(row[value]);
    return out;
}

class TypedNumbers : public ::testing::Test {
protected:
    void SetUp() override {
        desktop.open();
        ASSERT_NE(desktop.view(kScreen), nullptr);
    }
    Desktop desktop;
};

TEST_F(TypedNumbers, DailyGridReadsTheThousandsDotAndRefusesWhatItCannotGroup) {
    Desktop::type("1");
    Desktop::key(Qt::Key_Tab);
    Desktop::type("12");
    Desktop::key(Qt::Key_Tab);
    Desktop::type("032026");
    Desktop::key(Qt::Key_Tab);
    auto* daily = dynamic_cast<GridView*>(desktop.control_view(kScreen, "dbgPadrao"));
    ASSERT_NE(daily, nullptr);
    QTableView* grid = daily->table();
    ASSERT_EQ(grid->model()->rowCount(), 15);
    const wire::Date first = 2026y / March / 1, last = 2026y / March / 31;

    struct Case {
        const char* typed;
        unsigned day;
        std::optional<double> stored; // none: refused
    };
    const Case cases[] = {
        {"1.800", 16, 1800.0},       {"1.800,00", 17, 1800.0},     {"1800", 18, 1800.0},
        {"1800,5", 19, 1800.5},      {"1.725,50", 20, 1725.5},     {"1.80", 21, std::nullopt},
        {"1,2,3", 21, std::nullopt}, {"1.8000", 21, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        desktop.dialogs().clear();
        Desktop::click(
            grid->viewport(),
            grid->visualRect(grid->model()->index(grid->model()->rowCount() - 1, 1)).center());
        Desktop::key(Qt::Key_Insert);
        if (grid->currentIndex().column() == 0)
            Desktop::key(Qt::Key_Tab);
        ASSERT_EQ(grid->currentIndex().column(), 1);
        Desktop::type(c.typed);
        Desktop::key(Qt::Key_Return);
        const auto month = month_on_server(first, last);
        if (c.stored) {
            EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
            ASSERT_EQ(month.count(c.day), 1u);
            EXPECT_EQ(month.at(c.day), *c.stored);
            continue;
        }
        ASSERT_EQ(desktop.dialogs().errors().size(), 1u);
        const std::string error = desktop.dialogs().errors().front();
        EXPECT_NE(error.find(std::string("\"") + c.typed + "\" não é um número válido"),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("1.725,50"), std::string::npos) << "how to write it: " << error;
        EXPECT_EQ(month.count(c.day), 0u) << "a refused text reached the server";
        Desktop::key(Qt::Key_Escape); // drops the new row
    }
}

// "Total por loja" of the planning screen: the total typed as "30.000" is spread as R$ 30.000,00
// over each store's open days; "1.8000" is refused by the total's check.
TEST_F(TypedNumbers, PlanningTotalPerStoreReadsTheThousandsDot) {
    Desktop::click(desktop.widget(kScreen, "sbtPlanejamento"));
    ASSERT_NE(desktop.form(kPlanning), nullptr);
    desktop.type_into(kPlanning, "depMes", "042026");
    Desktop::key(Qt::Key_Tab);
    desktop.type_into(kPlanning, "edtTotal", "1.8000");
    desktop.dialogs().clear();
    Desktop::click(desktop.widget(kPlanning, "sbtConfirma"));
    ASSERT_EQ(desktop.dialogs().errors(),
              std::vector<std::string>{
                  "Total por loja deve ser um valor maior ou igual a zero (ex.: 45.000,00)."});
    EXPECT_TRUE(month_on_server(2026y / April / 1, 2026y / April / 30).empty());

    desktop.type_into(kPlanning, "edtTotal", "30.000");
    desktop.dialogs().clear();
    desktop.dialogs().answer_yes(); // the preview's question
    Desktop::click(desktop.widget(kPlanning, "sbtConfirma"));
    EXPECT_EQ(desktop.dialogs().errors(), std::vector<std::string>{});
    double total = 0;
    for (const auto& [day, value] : month_on_server(2026y / April / 1, 2026y / April / 30))
        total += value;
    EXPECT_DOUBLE_EQ(total, 30000.0);
}

} // namespace
} // namespace objv::shell::qt::testing
