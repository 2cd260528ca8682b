// Screenshots of the two screens with data, saved as PNG files in the build folder
// (shell/qt/tests/screenshots) for a reviewer to look at.
#include "desktop_fixture.hpp"

#include "objv/shell/qt/grid_view.hpp"
#include "objv/shell/qt/page_control_view.hpp"
#include "objv/shell/qt/person_actions.hpp"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

// Fills the screens by keyboard, checks that their data has arrived and then renders the windows
// to image files, so a picture of an unfilled screen fails the test. Every picture passes through
// one helper, which creates the folder, lets pending events settle before grabbing the widget, and
// fails on a null image or one under 400 pixels wide. A failed assertion in a helper ends only
// that helper, not the test calling it. Each test opens its own desktop, and the order of steps
// within it decides what a picture shows.
void save(QWidget* w, const QString& name) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(OBJV_SCREENSHOT_DIR)));
    const QString file = QStringLiteral(OBJV_SCREENSHOT_DIR) + u'/' + name;
    Desktop::settle();
    const QPixmap shot = w->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 400);
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
}

// Types into the named field and tabs out of it, as a person fills a form.
void fill(Desktop& d, std::string_view form, std::string_view control, const QString& text) {
    QLineEdit* line = d.line(form, control);
    ASSERT_NE(line, nullptr) << control;
    // The field is not clicked, only expected to have the focus already, so calls must follow the
    // form's tab order; each closing Tab prepares the next call.
    ASSERT_EQ(Desktop::focus(), line) << control;
    Desktop::type(text);
    Desktop::key(Qt::Key_Tab);
}

TEST(Screenshots, BothScreensWithData) {
    Desktop desktop;
    desktop.open();
    constexpr std::string_view sales = "TfrmObjtVenda";
    fill(desktop, sales, "medFilial", "1");
    fill(desktop, sales, "medLoja", "12");
    fill(desktop, sales, "depData", "032026");
    auto* grid = dynamic_cast<GridView*>(desktop.control_view(sales, "dbgPadrao"));
    ASSERT_NE(grid, nullptr);
    // Fifteen rows show that the Tab out of the month has loaded the grid before its picture is
    // taken.
    ASSERT_EQ(grid->table()->model()->rowCount(), 15);
    // Row 4 is day 05; the click puts the current cell on its amount, so the picture shows a
    // selection.
    Desktop::click(grid->table()->viewport(),
                   grid->table()->visualRect(grid->table()->model()->index(4, 1)).center());
    ASSERT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
    save(desktop.window().window_of(desktop.form(sales)), "sales-target.png");

    // The product tab of the same month.
    auto* pages = dynamic_cast<PageControlView*>(desktop.control_view(sales, "pgcPadrao"));
    ASSERT_NE(pages, nullptr);
    QTest::mouseClick(pages->tab_bar(), Qt::LeftButton, Qt::NoModifier,
                      pages->tab_bar()->tabRect(1).center());
    auto* products = dynamic_cast<GridView*>(desktop.control_view(sales, "dbgProduto"));
    ASSERT_NE(products, nullptr);
    EXPECT_EQ(pages->tab_bar()->currentIndex(), 1);
    EXPECT_GT(products->table()->model()->rowCount(), 0);
    // The whole text must match, with dots between groups of three and no decimals: "1.250" fits,
    // "1250" and "1.250,00" do not.
    EXPECT_THAT(products->footer()->text().toStdString(),
                ::testing::MatchesRegex("Quantidade total: [0-9]{1,3}(\\.[0-9]{3})*"));
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
    save(desktop.window().window_of(desktop.form(sales)), "product-tab.png");

    Desktop::key(Qt::Key_T, Qt::ControlModifier);
    constexpr std::string_view transfer = "TfrmObjtVndAutomatico";
    ASSERT_NE(desktop.form(transfer), nullptr);
    fill(desktop, transfer, "medFilialOrigem", "1");
    fill(desktop, transfer, "medLojaOrigem", "12");
    EXPECT_EQ(desktop.line(transfer, "edtLojaOrigem")->text(), "São Paulo - Parque das Flores");
    // The period is typed only if the Tab out of the store led to it; elsewhere the helper's focus
    // check would fail. These fields take a full date, so 01032026 is 1 March 2026.
    if (Desktop::focus() == desktop.line(transfer, "depPerOrigemInicial")) {
        fill(desktop, transfer, "depPerOrigemInicial", "01032026");
        fill(desktop, transfer, "depPerOrigemFinal", "15032026");
    }
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
    save(desktop.window().window_of(desktop.form(transfer)), "transfer.png");

    // Resized only now, after the single-window pictures, to give the picture of the whole desktop
    // room for both screens.
    desktop.window().resize(1320, 720);
    save(&desktop.window(), "desktop.png");
}

// The routine screens maximised, as a planner with a wide monitor sees them (docs/desktop.md shows
// them at a scale factor of 1.5: QT_SCALE_FACTOR=1.5 qt_shell_tests
// --gtest_filter=Screenshots.RoutineScreensMaximised).
TEST(Screenshots, RoutineScreensMaximised) {
    Desktop desktop;
    desktop.open();
    constexpr const char* sales = "TfrmObjtVenda";
    // One row per routine: the form's class, the key that opens it together with Ctrl, and the
    // picture's file name.
    const struct {
        const char* form;
        Qt::Key key;
        const char* file;
    } screens[] = {
        {"TfrmObjtVndAutomatico", Qt::Key_T, "transfer-maximised.png"},
        {"TfrmPlanObjtVenda", Qt::Key_L, "planning-maximised.png"},
        {"TfrmRelObjtVenda", Qt::Key_P, "report-maximised.png"},
    };
    desktop.window().resize(1000, 600);
    for (const auto& s : screens) {
        SCOPED_TRACE(s.form);
        // Every round starts from the sales-target screen, which stays open throughout, so each
        // shortcut is pressed in the same situation.
        desktop.window().mdi_area()->setActiveSubWindow(
            desktop.window().window_of(desktop.form(sales)));
        Desktop::settle();
        Desktop::key(s.key, Qt::ControlModifier);
        Desktop::settle();
        ASSERT_NE(desktop.form(s.form), nullptr);
        QMdiSubWindow* w = desktop.window().window_of(desktop.form(s.form));
        // A subwindow is maximised only within the MDI area, so the main window is what gets
        // saved.
        w->showMaximized();
        save(&desktop.window(), s.file);
        // Restored before closing, because QMdiArea by default maximises the next activated
        // subwindow when the active one was maximised.
        w->showNormal();
        // The form is looked up once and its pointer copied into the closure. Closing it leaves
        // the next round with only the sales-target screen.
        PersonActions::run([f = desktop.form(s.form)] { f->close(); });
        Desktop::settle();
    }
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
}

} // namespace
} // namespace objv::shell::qt::testing
