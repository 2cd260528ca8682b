// Commands that write many stores at once, on the desktop: the planning screen asks before it
// writes, stating the scope and the total, and Enter alone answers "Não".
#include "desktop_fixture.hpp"

#include "objv/host/connection.hpp"
#include "objv/host/shell_state.hpp"
#include "objv/toolkit/application.hpp"

#include <QLineEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

constexpr const char* kScreen = "TfrmObjtVenda";
constexpr const char* kPlanning = "TfrmPlanObjtVenda";

// How many targets the server holds for store 0001/12 in April 2026.
std::size_t april_targets_of_store_12() {
    using namespace std::chrono;
    tk::Form probe("probe", "TProbe");
    auto& net = probe.add<host::TNetConnection>("netProbe");
    net.ServerName = "Vnd06800.rdmObjtVenda";
    net.Host = host::shell_config().server_host;
    net.Port = host::shell_config().server_port;
    net.Open();
    const auto result =
        net.Server().call("getObjVenda", {"0001", "12", wire::Date{2026y / April / 1},
                                          wire::Date{2026y / April / 30}});
    EXPECT_TRUE(result.ok) << result.error;
    return result.packet ? result.packet->rows.size() : 0;
}

class BulkWrites : public ::testing::Test {
protected:
    void SetUp() override {
        desktop.open();
        ASSERT_NE(desktop.view(kScreen), nullptr);
    }
    void type_into(const char* form, const char* control, const QString& text) {
        QLineEdit* edit = desktop.line(form, control);
        ASSERT_NE(edit, nullptr) << control;
        Desktop::click(edit);
        edit->selectAll();
        Desktop::type(text);
    }
    Desktop desktop;
};

TEST_F(BulkWrites, PlanningQuestionStatesScopeAndTotalAndEnterWritesNothing) {
    Desktop::click(desktop.widget(kScreen, "sbtPlanejamento"));
    ASSERT_NE(desktop.form(kPlanning), nullptr);
    type_into(kPlanning, "depMes", "042026");
    Desktop::key(Qt::Key_Tab);
    type_into(kPlanning, "edtTotal", "1.000");
    desktop.dialogs().clear();
    desktop.dialogs().press_enter();
    Desktop::click(desktop.widget(kPlanning, "sbtConfirma"));

    std::vector<std::string> questions;
    for (const auto& seen : desktop.dialogs().seen())
        if (seen.kind == DialogKind::Confirmation)
            questions.push_back(seen.text);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_THAT(questions[0],
                ::testing::ContainsRegex("Destino: [0-9]+ lojas de [0-9]+ filiais, 30 dias\\. "
                                         "Total a gravar: R\\$ [0-9.]+\\.000,00\\."));
    EXPECT_THAT(questions[0], ::testing::EndsWith("Deseja gravar o planejamento?"));
    EXPECT_EQ(desktop.dialogs().unexpected(), 0);
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
    EXPECT_EQ(april_targets_of_store_12(), 0u) << "Enter wrote the plan";

    desktop.dialogs().answer_yes();
    Desktop::click(desktop.widget(kPlanning, "sbtConfirma"));
    EXPECT_GT(april_targets_of_store_12(), 0u) << "\"Sim\" wrote nothing";
}

} // namespace
} // namespace objv::shell::qt::testing
