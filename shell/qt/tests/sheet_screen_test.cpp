// The sheet screen on the desktop: opened once from the sales-target screen by its shortcut,
// typed over in pt-BR form through the cell editor, a block pasted from the clipboard and copied
// back to it, Ctrl+Z and Ctrl+Y, a refused paste that changes nothing; and its screenshot.
#include "desktop_fixture.hpp"

#include "objv/shell/qt/matrix_view.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

constexpr const char* kScreen = "TfrmObjtVenda";
constexpr const char* kSheet = "TfrmPlanilhaObjtVenda";

TEST(SheetScreen, TypesOverPastesCopiesAndUndoesThroughTheKeysAndTheClipboard) {
    Desktop desktop;
    desktop.open();
    ASSERT_NE(desktop.view(kScreen), nullptr);
    Desktop::key(Qt::Key_K, Qt::ControlModifier);
    tk::Form* sheet = desktop.form(kSheet);
    ASSERT_NE(sheet, nullptr);
    desktop.type_into(kSheet, "depMes", "042026");
    Desktop::key(Qt::Key_Tab);
    Desktop::click(desktop.widget(kSheet, "sbtConfirma"));
    ASSERT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});

    auto* view = dynamic_cast<MatrixView*>(desktop.control_view(kSheet, "mtxPlanilha"));
    ASSERT_NE(view, nullptr);
    auto& matrix = static_cast<tk::Matrix&>(view->control());
    auto& m = matrix.model();
    ASSERT_GE(m.rows(), 3);
    ASSERT_EQ(m.cols(), 30);
    const auto before = m.value({1, 0});

    // A click on the first day of the first store, then typing opens the editor over it.
    QTableView* table = view->table();
    Desktop::click(table->viewport(),
                   table->visualRect(table->model()->index(0, view->view_column(0))).center());
    Desktop::type("1.234,5");
    ASSERT_NE(view->editor(), nullptr);
    Desktop::key(Qt::Key_Return);
    EXPECT_EQ(view->editor(), nullptr);
    EXPECT_EQ(m.value({0, 0}), 123450);
    EXPECT_TRUE(m.changed({0, 0}));
    EXPECT_EQ(m.cursor(), (tk::CellPos{1, 0})) << "Enter goes down";

    QApplication::clipboard()->setText("10\t20\r\n30\t40\r\n");
    Desktop::key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m.value({1, 0}), 1000);
    EXPECT_EQ(m.value({1, 1}), 2000);
    EXPECT_EQ(m.value({2, 0}), 3000);
    EXPECT_EQ(m.value({2, 1}), 4000);
    QApplication::clipboard()->clear();
    Desktop::key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "10,00\t20,00\n30,00\t40,00\n");

    Desktop::key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m.value({1, 0}), before);
    EXPECT_EQ(m.value({0, 0}), 123450) << "one paste is one step";
    Desktop::key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(m.value({2, 1}), 4000);

    // A text among the numbers: refused naming the cell, nothing changed.
    m.select({0, 2});
    QApplication::clipboard()->setText("1\tabc\n");
    const auto third = m.value({0, 3});
    Desktop::key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m.value({0, 2}), std::nullopt);
    EXPECT_EQ(m.value({0, 3}), third);
    ASSERT_EQ(desktop.dialogs().messages().size(), 1u);
    EXPECT_THAT(desktop.dialogs().messages()[0], ::testing::StartsWith("Valor inválido em loja "));
    EXPECT_THAT(desktop.dialogs().messages()[0], ::testing::HasSubstr(", dia 04: \"abc\"."));

    // A second Ctrl+K from the sales-target screen brings the same screen forward.
    desktop.window().mdi_area()->setActiveSubWindow(
        desktop.window().window_of(desktop.form(kScreen)));
    Desktop::settle();
    Desktop::key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(desktop.form(kSheet), sheet);

    // The screenshot of the README.
    desktop.window().resize(1200, 700);
    QMdiSubWindow* w = desktop.window().window_of(sheet);
    w->showMaximized();
    Desktop::settle();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(OBJV_SCREENSHOT_DIR)));
    const QPixmap shot = desktop.window().grab();
    EXPECT_TRUE(shot.save(QStringLiteral(OBJV_SCREENSHOT_DIR "/sheet.png")));
}

} // namespace
} // namespace objv::shell::qt::testing
