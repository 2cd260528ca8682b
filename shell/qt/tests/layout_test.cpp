// The screens' layout on the desktop: a wider child window stretches the filter's name boxes,
// the grid, the tab pages and the navigator panel, the screen code stays at the right, the
// headless bounds stay as they are, windows open inside the visible area and grid titles wrap.
// CTest runs these a second time at a scale factor of 1.5.
#include "desktop_fixture.hpp"

#include "objv/shell/qt/grid_view.hpp"
#include "objv/toolkit/application.hpp"

#include <QStyle>
#include <QStyleOptionGroupBox>

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTableView>

#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

// Takes geometry from the live widgets before and after a child window is resized or maximised,
// and mostly checks the difference rather than fixed sizes. The fixture opens a desktop with the
// sales-target screen, and in_view() puts nested controls into one coordinate system so that their
// edges can be compared. Sizes are read after Desktop::settle(), since a resize has to work its
// way through the layouts first. The later tests open the routine screens from that first screen
// by shortcut and look for captions that do not fit.
constexpr const char* kScreen = "TfrmObjtVenda";

// GoogleTest builds a new fixture for each test, so window sizes changed by one test do not reach
// the next.
class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        desktop.open();
        // A fatal failure here keeps the test body from running, so the tests can use the form
        // without checking it again.
        ASSERT_NE(desktop.form(kScreen), nullptr);
    }
    // A widget's own geometry() is relative to its parent, so a control in a panel would not show
    // the panel's move. Mapping its origin to the form's view gives positions that can be
    // compared; the view has to be an ancestor of the control.
    QRect in_view(const char* control) {
        QWidget* w = desktop.widget(kScreen, control);
        return QRect(w->mapTo(desktop.view(kScreen), QPoint(0, 0)), w->size());
    }
    Desktop desktop;
};

TEST_F(Layout, AWiderWindowStretchesTheFilterGridAndNavigatorAndKeepsTheCodeAtTheRight) {
    QMdiSubWindow* window = desktop.window().window_of(desktop.form(kScreen));
    // Copied before the resize, to show at the end that stretching the widget leaves the model's
    // bounds alone.
    const tk::Bounds name_bounds = desktop.form(kScreen)->find("edtFilial")->bounds();
    const QRect name = in_view("edtFilial"), grid = in_view("dbgPadrao"),
                pages = in_view("pgcPadrao"), nav_panel = in_view("panNavigator"),
                nav = in_view("dbnPadrao"), code = in_view("lblCodTela");
    const int view_width = desktop.view(kScreen)->width();

    window->resize(window->width() + 300, window->height() + 100);
    Desktop::settle();
    // The growth is measured on the view and used in the comparisons below, instead of taking the
    // 300 for granted. Less than 300 means the resize did not reach the view, and the rest would
    // prove nothing.
    const int grown = desktop.view(kScreen)->width() - view_width;
    ASSERT_GE(grown, 300);
    // With an unchanged left edge and the whole growth in the width, the box's right edge moves
    // with the window: 250 wide becomes 550 when the view grows by 300.
    EXPECT_EQ(in_view("edtFilial").width(), name.width() + grown);
    EXPECT_EQ(in_view("edtFilial").left(), name.left());
    EXPECT_EQ(in_view("dbgPadrao").width(), grid.width() + grown);
    // Only the direction is checked for the height; how much of the extra 100 reaches the grid is
    // left open.
    EXPECT_GT(in_view("dbgPadrao").height(), grid.height());
    EXPECT_EQ(in_view("pgcPadrao").width(), pages.width() + grown);
    EXPECT_EQ(in_view("panNavigator").width(), nav_panel.width() + grown);
    // The navigator and the screen code are checked for moving, not widening: their left edges
    // shift by the full growth.
    EXPECT_EQ(in_view("dbnPadrao").left(), nav.left() + grown);
    EXPECT_EQ(in_view("lblCodTela").left(), code.left() + grown);
    // The model's bounds are the form's design: they stay.
    EXPECT_EQ(desktop.form(kScreen)->find("edtFilial")->bounds(), name_bounds);

    window->showMaximized();
    Desktop::settle();
    // There is no known growth after maximising, so the label is checked against the view's right
    // end. In a view 1000 wide, a label at 940 that is 50 wide passes, and one starting at 900 or
    // before fails.
    const QRect right_end = in_view("lblCodTela");
    EXPECT_LE(right_end.right(), desktop.view(kScreen)->width());
    EXPECT_GT(right_end.left(), desktop.view(kScreen)->width() - 100);
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
}

TEST_F(Layout, WindowsOpenInsideTheVisibleArea) {
    const QRect screen = desktop.window().screen()->availableGeometry();
    // Qt multiplies the screen's own ratio by this factor, so the equality counts on a screen
    // ratio of 1: with 1.5 set, the window reports 1.5.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_DOUBLE_EQ(desktop.window().devicePixelRatioF(),
                         qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    EXPECT_LE(desktop.window().width(), screen.width());
    EXPECT_LE(desktop.window().height(), screen.height());
    // Child windows are placed relative to the area's viewport, so its rect and their geometry
    // share an origin.
    const QRect area = desktop.window().mdi_area()->viewport()->rect();
    for (QMdiSubWindow* w : desktop.window().mdi_area()->subWindowList()) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        // A window too large for the area can't be contained, so the top left corner is accepted
        // for it. In an area 700 wide, a window 800 wide passes at 0,0 and fails at 20,0.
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
    // Half a line more tells a real second line from a pixel or two of change: with a header of 22
    // and a font height of 16, the new height must be over 30.
    EXPECT_GT(header->height(), one_line + header->fontMetrics().height() / 2);
}

// The captions of a screen's labels, buttons and group boxes that do not fit their widget.
std::vector<std::string> clipped_captions(QWidget* view) {
    // The captions are collected instead of asserted here, so a failing test prints the whole list
    // at once.
    std::vector<std::string> out;
    for (QLabel* l : view->findChildren<QLabel*>()) {
        // A wrapping label is skipped because the width of its text on one line says nothing about
        // whether it fits.
        if (!l->isVisible() || l->text().isEmpty() || l->wordWrap())
            continue;
        const int text_width = l->fontMetrics().horizontalAdvance(l->text());
        if (text_width > l->contentsRect().width()) {
            out.push_back(l->text().toStdString());
            // Reported once as too wide, without a second entry as covered.
            continue;
        }
        // Nor covered by a field beside it.
        const QRect text(l->geometry().topLeft(), QSize(text_width, l->height()));
        // Siblings share the parent's coordinates, so their geometries compare directly. Text 27
        // wide at x 6 ends at 32: an edit starting at 30 covers it, one at 69 does not. A field
        // that encloses the whole text is not counted.
        for (QObject* o : l->parentWidget()->children())
            if (auto* w = qobject_cast<QWidget*>(o);
                w && w->isVisible() &&
                (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w)) &&
                w->geometry().intersects(text) && !w->geometry().contains(text)) {
                out.push_back(l->text().toStdString() + " (covered)");
                break;
            }
    }
    for (QAbstractButton* b : view->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty() || !b->icon().isNull())
            continue;
        // The size hint includes the style's margins, so a button is reported before its bare text
        // is cut. The entry shows both widths, as in "Todas (110 > 100)".
        if (b->sizeHint().width() > b->width())
            out.push_back(b->text().toStdString() + " (" + std::to_string(b->sizeHint().width()) +
                          " > " + std::to_string(b->width()) + ")");
    }
    for (QGroupBox* g : view->findChildren<QGroupBox*>()) {
        if (!g->isVisible() || g->title().isEmpty())
            continue;
        // Allows 12 pixels beside the title: one 190 wide in a box of 200 is reported, as 202 is
        // more than 200.
        if (g->fontMetrics().horizontalAdvance(g->title()) + 12 > g->width())
            out.push_back(g->title().toStdString());
    }
    return out;
}

TEST_F(Layout, RoutineScreensStretchLikeTheSalesTargetScreen) {
    const struct {
        const char* form;
        Qt::Key key;
        std::vector<const char*> stretched; // wider by as much as the window
    } screens[] = {
        {"TfrmObjtVndAutomatico",
         Qt::Key_T,
         {"grbDadosRel", "grbOrigem", "edtFilialOrigem", "grbDestino"}},
        {"TfrmPlanObjtVenda", Qt::Key_L, {"grbDadosRel", "grbMes", "grbMetodo"}},
        {"TfrmRelObjtVenda", Qt::Key_P, {"grbDadosRel", "edtFilial", "grbLoja", "edtLoja"}},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.form);
        // The shortcuts belong to the sales-target screen's menus, and the round before left its
        // own screen active, so that screen is brought forward first.
        desktop.window().mdi_area()->setActiveSubWindow(
            desktop.window().window_of(desktop.form(kScreen)));
        Desktop::settle();
        Desktop::key(s.key, Qt::ControlModifier);
        Desktop::settle();
        ASSERT_NE(desktop.form(s.form), nullptr);
        std::vector<int> before;
        for (const char* c : s.stretched)
            before.push_back(desktop.widget(s.form, c)->width());
        const int code =
            desktop.widget(s.form, "lblCodTela")->mapTo(desktop.view(s.form), QPoint()).x();
        const tk::Bounds design = desktop.form(s.form)->find("grbDadosRel")->bounds();
        QMdiSubWindow* w = desktop.window().window_of(desktop.form(s.form));
        w->resize(w->width() + 200, w->height() + 50);
        Desktop::settle();
        // The widths are matched by index, so before must be filled in the order of stretched. The
        // full 200 is expected here, not a growth measured on the view.
        for (std::size_t i = 0; i < s.stretched.size(); ++i)
            EXPECT_EQ(desktop.widget(s.form, s.stretched[i])->width(), before[i] + 200)
                << s.stretched[i];
        EXPECT_EQ(desktop.widget(s.form, "lblCodTela")->mapTo(desktop.view(s.form), QPoint()).x(),
                  code + 200);
        EXPECT_EQ(desktop.form(s.form)->find("grbDadosRel")->bounds(), design);
    }
    EXPECT_EQ(desktop.dialogs().messages(), std::vector<std::string>{});
}

TEST_F(Layout, NoCaptionOfAScreenIsClipped) {
    const struct {
        const char* form;
        QKeyCombination opens;
    } screens[] = {
        {"TfrmObjtVenda", {}},
        {"TfrmObjtVndAutomatico", Qt::CTRL | Qt::Key_T},
        {"TfrmPlanObjtVenda", Qt::CTRL | Qt::Key_L},
        {"TfrmRelObjtVenda", Qt::CTRL | Qt::Key_P},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.form);
        // The empty combination marks the screen that SetUp has already opened.
        if (s.opens != QKeyCombination()) {
            // Each routine screen opens from the sales-target screen's menus.
            desktop.window().mdi_area()->setActiveSubWindow(
                desktop.window().window_of(desktop.form(kScreen)));
            Desktop::settle();
            Desktop::key(s.opens.key(), s.opens.keyboardModifiers());
        }
        Desktop::settle();
        ASSERT_NE(desktop.form(s.form), nullptr);
        EXPECT_EQ(clipped_captions(desktop.view(s.form)), std::vector<std::string>{});
        // The window's title shows whole in its title bar.
        QMdiSubWindow* w = desktop.window().window_of(desktop.form(s.form));
        // Keeps 72 pixels besides the title: a title 200 wide needs a window of at least 272.
        EXPECT_LE(w->fontMetrics().horizontalAdvance(w->windowTitle()) + 3 * 24, w->width())
            << w->windowTitle().toStdString();
    }
}

} // namespace
} // namespace objv::shell::qt::testing
