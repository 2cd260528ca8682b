// Commands that write many stores at once, on the desktop: the planning screen asks before it
// writes, stating the scope and the total, and Enter alone answers "Não"; the transfer screen
// shows how far a transfer reaches, and the batch list undoes it after its screen closed.
#include "desktop_fixture.hpp"

#include "objv/host/connection.hpp"
#include "objv/host/shell_state.hpp"
#include "objv/toolkit/application.hpp"

#include <QLineEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

// Keys for the fixture's look-ups. A name that matches no open form gives null and no exception,
// hence the ASSERT_NE checks before a form is used.
constexpr const char* kScreen = "TfrmObjtVenda";
constexpr const char* kPlanning = "TfrmPlanObjtVenda";
constexpr const char* kTransfer = "TfrmObjtVndAutomatico";
constexpr const char* kBatches = "TfrmLoteObjtVenda";

// How many targets the server holds for store 0001/12 in the month.
std::size_t targets_of_store_12(wire::Date first, wire::Date last) {
    // Counts over a separate connection, so the number tells what was stored and not what a screen
    // holds. A failed call also counts as 0, but call_server has then already marked the test as
    // failed.
    return Desktop::call_server("getObjVenda", {"0001", "12", first, last}).rows.size();
}

std::size_t april_targets_of_store_12() {
    using namespace std::chrono;
    // Covers the same month the planning test types as 042026.
    return targets_of_store_12(2026y / April / 1, 2026y / April / 30);
}

class BulkWrites : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on the
    // first screen being there.
    void SetUp() override {
        desktop.open();
        ASSERT_NE(desktop.view(kScreen), nullptr);
    }
    // GoogleTest builds a new fixture object for each test, so each one gets its own database and
    // sees no writes from the other.
    Desktop desktop;
};

TEST_F(BulkWrites, PlanningQuestionStatesScopeAndTotalAndEnterWritesNothing) {
    Desktop::click(desktop.widget(kScreen, "sbtPlanejamento"));
    ASSERT_NE(desktop.form(kPlanning), nullptr);
    desktop.type_into(kPlanning, "depMes", "042026");
    Desktop::key(Qt::Key_Tab);
    desktop.type_into(kPlanning, "edtTotal", "1.000");
    desktop.dialogs().clear();
    // The answer is queued before the click because the question comes up during the click, and
    // the script must have its reply ready at that moment.
    desktop.dialogs().press_enter();
    Desktop::click(desktop.widget(kPlanning, "sbtConfirma"));

    std::vector<std::string> questions;
    for (const auto& seen : desktop.dialogs().seen())
        if (seen.kind == DialogKind::Confirmation)
            questions.push_back(seen.text);
    ASSERT_EQ(questions.size(), 1u);
    // Store and branch counts match any digits, so they may change with the demo data. Fixed are
    // the 30 days of April and a total in whole thousands, such as R$ 12.000,00.
    EXPECT_THAT(questions[0],
                ::testing::ContainsRegex("Destino: [0-9]+ lojas de [0-9]+ filiais, 30 dias\\. "
                                         "Total a gravar: R\\$ [0-9.]+\\.000,00\\."));
    EXPECT_THAT(questions[0], ::testing::EndsWith("Deseja gravar o planejamento?"));
    EXPECT_EQ(desktop.dialogs().unexpected(), 0);
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
    // This also relies on the demo data holding no April targets for this store.
    EXPECT_EQ(april_targets_of_store_12(), 0u) << "Enter wrote the plan";

    // Nothing is typed again: the refused question must have left the screen open with its month
    // and total still filled in.
    desktop.dialogs().answer_yes();
    Desktop::click(desktop.widget(kPlanning, "sbtConfirma"));
    EXPECT_GT(april_targets_of_store_12(), 0u) << "\"Sim\" wrote nothing";
}

TEST_F(BulkWrites, TransferShowsItsScopeAndTheBatchListUndoesItAfterItsScreenClosed) {
    using namespace std::chrono;
    Desktop::key(Qt::Key_T, Qt::ControlModifier);
    ASSERT_NE(desktop.form(kTransfer), nullptr);
    // The same widget is read again after the dates are typed, so the label must be updated in
    // place and not replaced.
    auto* scope = desktop.widget(kTransfer, "lblEscopo");
    ASSERT_NE(scope, nullptr);
    // MatchesRegex compares the whole text, so this also shows that no number of days is stated
    // before the dates are known.
    EXPECT_THAT(scope->property("text").toString().toStdString(),
                ::testing::MatchesRegex("Destino: [0-9]+ lojas de [0-9]+ filiais"));
    desktop.type_into(kTransfer, "medFilialOrigem", "1");
    desktop.type_into(kTransfer, "medLojaOrigem", "12");
    desktop.type_into(kTransfer, "depPerOrigemInicial", "01032026");
    desktop.type_into(kTransfer, "depPerOrigemFinal", "15032026");
    desktop.type_into(kTransfer, "depPerDestinoInicial", "01052026");
    desktop.type_into(kTransfer, "depPerDestinoFinal", "15052026");
    Desktop::key(Qt::Key_Tab);
    // Both ends count: 1 to 15 May makes 15 days, the same length as the source period in March.
    EXPECT_THAT(scope->property("text").toString().toStdString(),
                ::testing::MatchesRegex("Destino: [0-9]+ lojas de [0-9]+ filiais, 15 dias"));
    desktop.dialogs().clear();
    desktop.dialogs().answer_no(); // no other transfer: the screen closes
    Desktop::key(Qt::Key_Return, Qt::ControlModifier);
    // Gives a deferred deletion of the closed screen the chance to run before the form is looked
    // up again.
    Desktop::settle();
    ASSERT_EQ(desktop.dialogs().errors(), std::vector<std::string>{});
    EXPECT_EQ(desktop.form(kTransfer), nullptr);
    const wire::Date may1 = 2026y / May / 1, may15 = 2026y / May / 15;
    // One target per day of the destination period; the later checks compare against this 15 to
    // tell a kept batch from an undone one.
    ASSERT_EQ(targets_of_store_12(may1, may15), 15u);

    Desktop::key(Qt::Key_B, Qt::ControlModifier);
    Desktop::settle();
    ASSERT_NE(desktop.form(kBatches), nullptr) << "Ctrl+B opened no batch list";
    desktop.dialogs().press_enter(); // the question's default keeps the batch
    Desktop::key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(targets_of_store_12(may1, may15), 15u) << "Enter undid the transfer";
    // The refused question leaves the batch list open, so the same shortcut asks again and this
    // time the answer removes all 15 targets.
    desktop.dialogs().answer_yes();
    Desktop::key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(targets_of_store_12(may1, may15), 0u);
    EXPECT_EQ(desktop.dialogs().errors(), std::vector<std::string>{});
    // Zero means that every question found an answer waiting in the script.
    EXPECT_EQ(desktop.dialogs().unexpected(), 0);
}

} // namespace
} // namespace objv::shell::qt::testing
