// The module's screens on the desktop, as a person uses them: the sales-target screen's filter,
// its daily grid stored on the server, the transfer screen from the menu shortcut, and the error
// dialog of a failed check.
#include "desktop_fixture.hpp"

#include "objv/host/connection.hpp"
#include "objv/host/shell_state.hpp"
#include "objv/shell/qt/grid_model.hpp"
#include "objv/shell/qt/grid_view.hpp"
#include "objv/shell/qt/value_text.hpp"
#include "objv/toolkit/application.hpp"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

using namespace std::chrono;

constexpr const char* kScreen = "TfrmObjtVenda";

// The daily targets of a store and month as a fresh server call returns them.
wire::DataPacket daily_targets_on_server(const std::string& branch, const std::string& store,
                                         wire::Date first, wire::Date last) {
    tk::Form probe("probe", "TProbe");
    auto& net = probe.add<host::TNetConnection>("netProbe");
    net.ServerName = "Vnd06800.rdmObjtVenda";
    net.Host = host::shell_config().server_host;
    net.Port = host::shell_config().server_port;
    net.Open();
    const auto result = net.Server().call("getObjVenda", {branch, store, first, last});
    EXPECT_TRUE(result.ok) << result.error;
    return result.packet.value_or(wire::DataPacket{});
}

class SalesTargetScreen : public ::testing::Test {
protected:
    void SetUp() override {
        desktop.open();
        ASSERT_NE(desktop.view(kScreen), nullptr) << "the sales-target screen did not open";
    }
    QLineEdit* line(const char* control) { return desktop.line(kScreen, control); }
    Desktop desktop;
};

TEST_F(SalesTargetScreen, TypedBranchIsCompletedAndNamedWhenTabbingOut) {
    // The screen opens with the focus on the branch field.
    ASSERT_EQ(Desktop::focus(), line("medFilial"));
    Desktop::type("1");
    EXPECT_EQ(line("medFilial")->text().trimmed(), "1");
    Desktop::key(Qt::Key_Tab);
    EXPECT_EQ(line("medFilial")->text(), "0001");
    EXPECT_EQ(line("edtFilial")->text(), "Filial São Paulo");
    EXPECT_EQ(Desktop::focus(), line("medLoja"));
    EXPECT_TRUE(desktop.dialogs().messages().empty());
}

} // namespace
} // namespace objv::shell::qt::testing
