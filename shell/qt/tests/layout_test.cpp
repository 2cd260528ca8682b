// The screens' layout on the desktop: a wider child window stretches the filter's name boxes,
// the grid, the tab pages and the navigator panel, the screen code stays at the right, the
// headless bounds stay as they are, windows open inside the visible area and grid titles wrap.
// CTest runs these a second time at a scale factor of 1.5.
#include "desktop_fixture.hpp"

#include "objv/shell/qt/grid_view.hpp"
#include "objv/toolkit/application.hpp"

#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTableView>

#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

constexpr const char* kScreen = "TfrmObjtVenda";

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        desktop.open();
        ASSERT_NE(desktop.form(kScreen), nullptr);
    }
    QRect in_view(const char* control) {
        QWidget* w = desktop.widget(kScreen, control);
        return QRect(w->mapTo(desktop.view(kScreen), QPoint(0, 0)), w->size());
    }
    Desktop desktop;
};

TEST_F(Layout, AWiderWindowStretchesTheFilterGridAndNavigatorAndKeepsTheCodeAtTheRight) {
    QMdiSubWindow* window = desktop.window().window_of(desktop.form(kScreen));
    const tk::Bounds name_bounds = desktop.form(kScreen)->find("edtFilial")->bounds();
    const QRect name = in_view("edtFilial"), grid = in_view("dbgPadrao"),
                pages = in_view("pgcPadrao"), nav_panel = in_view("panNavigator"),
                nav = in_view("dbnPadrao"), code = in_view("lblCodTela");
    const int view_width = desktop.view(kScreen)->width();

    window->resize(window->width() + 300, window->height() + 100);
    Desktop::settle();
    const int grown = desktop.view(kScreen)->width() - view_width;
    ASSERT_GE(grown, 300);
    EXPECT_EQ(in_view("edtFilial").width(), name.width() + grown);
    EXPECT_EQ(in_view("edtFilial").left(), name.left());
    EXPECT_EQ(in_view("dbgPadrao").width(), grid.width() + grown);
    EXPECT_GT(in_view("dbgPadrao").height(), grid.height());
    EXPECT_EQ(in_view("pgcPadrao").width(), pages.width() + grown);
    EXPECT_EQ(in_view("panNavigator").width(), nav_panel.width() + grown);
    EXPECT_EQ(in_view("dbnPadrao").left(), nav.left() + grown);
    EXPECT_EQ(in_view("lblCodTela").left(), code.left() + grown);
    // The model's bounds are the form's design: they stay.
    EXPECT_EQ(desktop.form(kScreen)->find("edtFilial")->bounds(), name_bounds);

    window->showMaximized();
    Desktop::settle();
    const QRect right_end = in_view("lblCodTela");
    EXPECT_LE(right_end.right(), desktop.view(kScreen)->width());
    EXPECT_GT(right_end.left(), desktop.view(kScreen)->width() - 100);
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
}

TEST_F(Layout, WindowsOpenInsideTheVisibleArea) {
    const QRect screen = desktop.window().screen()->availableGeometry();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_DOUBLE_EQ(desktop.window().devicePixelRatioF(),
                         qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    EXPECT_LE(desktop.window().width(), screen.width());
    EXPECT_LE(desktop.window().height(), screen.height());
    const QRect area = desktop.window().mdi_area()->viewport()->rect();
    for (QMdiSubWindow* w : desktop.window().mdi_area()->subWindowList()) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        EXPECT_TRUE(area.contains(w->geometry()) || w->geometry().topLeft() == QPoint(0, 0))
            << "window at " << w->geometry().x() << "," << w->geometry().y() << " size "
            << w->width() << "x" << w->height() << " in an area of " << area.width() << "x"
            << area.height();
    }
}

TEST_F(Layout, GridTitlesWiderThanTheirColumnWrap) {
    auto* grid = dynamic_cast<GridView*>(desktop.control_view(kScreen, "dbgPadrao"));
    ASSERT_NE(grid, nullptr);
    QHeaderView* header = grid->table()->horizontalHeader();
    const int one_line = header->height();
    // "Objetivo de Venda" in a column narrower than the title.
    header->resizeSection(1, header->fontMetrics().horizontalAdvance("Objetivo") + 12);
    Desktop::settle();
    EXPECT_GT(header->height(), one_line + header->fontMetrics().height() / 2);
}

} // namespace
} // namespace objv::shell::qt::testing
