/*
 * Shows a toolkit grid in a Qt table and turns keys and clicks on that table into the grid's own
 * user operations. Input goes from on_event to key_press or mouse_press, then through grid_action
 * to the grid, after which the table is filled again from the model and show_current makes its
 * selection follow. Changes made elsewhere come in through apply and on_record_event and end in
 * the same functions. Columns are counted in two ways, the grid's and the table's, because the
 * table can show a name column the grid lacks; GridModel converts between them.
 */
#include "objv/shell/qt/grid_view.hpp"

#include "objv/shell/qt/appearance.hpp"
#include "objv/shell/qt/glyphs.hpp"
#include "objv/shell/qt/grid_model.hpp"
#include "objv/shell/qt/key_codes.hpp"
#include "objv/shell/qt/person_actions.hpp"
#include "objv/toolkit/edit_mask.hpp"
#include "objv/toolkit/form.hpp"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace objv::shell::qt {

namespace {

// A table view with room under its rows for the footer: the bottom margin of its viewport,
// kept when the table lays out its headers (which set the other margins).
class FooterTable : public QTableView {
public:
    using QTableView::QTableView;
    // Laying out at once applies the new margin without waiting for Qt's next layout.
    void set_footer_height(int h) {
        footer_height_ = h;
        updateGeometries();
    }

protected:
    void updateGeometries() override {
        QTableView::updateGeometries();
        const QMargins m = viewportMargins();
        // Setting margins lays out the viewport again and can lead back here, so they are set only
        // when the bottom one differs.
        if (m.bottom() != footer_height_)
            setViewportMargins(m.left(), m.top(), m.right(), footer_height_);
    }

private:
    int footer_height_ = 0;
};

} // namespace

GridView::GridView(FormView& form, tk::Grid& grid, QWidget* host)
    : ControlView(form, grid, new FooterTable(host)), grid_(grid),
      table_(static_cast<QTableView*>(widget())) {
    model_ = new GridModel(grid_, table_);
    table_->setModel(model_);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Qt opens no editor of its own: typed characters go to the grid through user_key in
    // key_press.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);
    table_->setContextMenuPolicy(Qt::NoContextMenu);
    table_->setWordWrap(false);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // With a font 16 pixels high each row takes 21; key_press divides by this same size to find
    // how many rows make a page.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 5);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->horizontalHeader()->setSectionsClickable(false);
    // A title wider than its column takes a second line instead of being cut.
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter |
                                                    Qt::Alignment(Qt::TextWordWrap));

    // As a child of the viewport, the button shares the coordinates that visualRect returns, so
    // place_ellipsis can use them unchanged.
    ellipsis_ = new QToolButton(table_->viewport());
    ellipsis_->setObjectName("ellipsis");
    ellipsis_->setIcon(glyph_icon("ellipsis"));
    // A click leaves the focus alone; grid_action takes it into the grid before the button's
    // action runs.
    ellipsis_->setFocusPolicy(Qt::NoFocus);
    ellipsis_->hide();
    QObject::connect(ellipsis_, &QToolButton::clicked, ellipsis_,
                     [this] { grid_action([](tk::Grid& g) { g.user_edit_button(); }); });

    auto replace = [this] { place_ellipsis(); };
    // Scrolling or resizing a column moves the current cell under the button, so each of these
    // signals places it again.
    QObject::connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, ellipsis_, replace);
    QObject::connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, ellipsis_, replace);
    QObject::connect(table_->horizontalHeader(), &QHeaderView::sectionResized, ellipsis_, replace);
    QObject::connect(table_->horizontalHeader(), &QHeaderView::sectionResized, ellipsis_,
                     [this] { fit_titles(); });

    footer_ = new QLabel(table_);
    footer_->setObjectName("footer");
    footer_->setContentsMargins(4, 0, 4, 0);
    footer_->hide();

    // Mouse events reach the viewport rather than the table, so it is watched as well; on_event
    // tells the two apart.
    hook().watch(table_->viewport());
    // Comes last because it fills the table, which uses the model, the footer and the button
    // created above.
    bind_source();
}

void GridView::show_footer() {
    const QString text = model_->footer_text();
    auto* table = static_cast<FooterTable*>(table_);
    if (text.isEmpty()) {
        footer_->hide();
        table->set_footer_height(0);
        return;
    }
    footer_->setText(text);
    const int h = footer_->fontMetrics().height() + 6;
    // The room is made before the viewport is measured below: only then is rows.bottom() + 1 the
    // first pixel under the rows. A font 16 pixels high gives a footer of 22.
    table->set_footer_height(h);
    // Under the rows, in the room the viewport leaves.
    const QRect rows = table_->viewport()->geometry();
    const QRect inner = table_->contentsRect();
    footer_->setGeometry(inner.left(), rows.bottom() + 1, inner.width(), h);
    footer_->show();
    footer_->raise();
}

GridView::~GridView() = default;

void GridView::detach() {
    // Inert first: resetting the table makes Qt send events that the hooks would pass on.
    ControlView::detach();
    source_sub_.reset();
    model_->detach();
    ellipsis_->hide();
}

void GridView::bind_source() {
    // The old subscription goes first, so a grid left without a data source keeps none.
    source_sub_.reset();
    if (tk::DataSource* ds = grid_.data_source())
        source_sub_ = ds->observe([this](tk::DataSource&, tk::RecordSetEvent e) {
            if (!detached())
                on_record_event(e);
        });
    reload(true);
    show_current();
}

// Passing true also sets the widths from the grid's columns, for a new data source or new column
// definitions. The name column then takes the width of the column before it but at least 200: a
// code column of 60 gives 200, one of 260 gives 260.
void GridView::reload(bool column_widths) {
    model_->reload();
    show_footer();
    if (!column_widths)
        return; // the header keeps what the person made of the widths
    const auto& columns = grid_.columns();
    // A column that is not shown has no place in the table and is skipped.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (int v = model_->view_column(static_cast<int>(i)); v >= 0)
            table_->setColumnWidth(v, columns[i].width);
    // The name beside a code is as wide as the code's own column.
    if (const int n = model_->name_column(); n > 0)
        table_->setColumnWidth(n, std::max(table_->columnWidth(n - 1), 200));
    fit_titles();
}

void GridView::fit_titles() {
    // The header is as tall as its most wrapped title (Qt sizes it for one line).
    QHeaderView* header = table_->horizontalHeader();
    const QFontMetrics fm = header->fontMetrics();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // Starting from one line on each call lets the header shrink again once a column is wide
    // enough for its title.
    int lines_height = fm.height();
    for (int c = 0; c < model_->columnCount(); ++c) {
        const QString title = model_->headerData(c, Qt::Horizontal).toString();
        // The floor of 8 keeps the wrapping width positive in a very narrow column. A section of
        // 60 with a margin of 4 leaves 52 for the text.
        const int width = std::max(8, header->sectionSize(c) - 2 * margin);
        if (fm.horizontalAdvance(title) <= width)
            continue;
        lines_height =
            std::max(lines_height,
                     fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, title).height());
    }
    // Two lines of 16 pixels with a margin of 4 give a height of 40.
    header->setMinimumHeight(lines_height + 2 * margin);
}

void GridView::on_record_event(tk::RecordSetEvent e) {
    // A changed row needs only itself and the footer renewed; other events fill the whole table
    // again but leave the widths alone.
    if (e == tk::RecordSetEvent::RowChanged) {
        model_->refresh_current_row();
        show_footer();
    } else
        reload(false);
    show_current();
}

void GridView::apply(tk::Prop p) {
    ControlView::apply(p);
    // The base class has handled the property by now; a detached view goes no further, as the
    // cases below use the model and the grid.
    if (detached())
        return;
    switch (p) {
    case tk::Prop::DataSource:
        bind_source();
        break;
    case tk::Prop::Columns: {
        reload(true);
        table_->horizontalHeader()->setVisible(grid_.options().titles);
        table_->verticalHeader()->setVisible(grid_.options().indicator);
        // Qt has a single switch for both directions, so either option draws all the lines.
        table_->setShowGrid(grid_.options().col_lines || grid_.options().row_lines);
        table_->horizontalHeader()->setSectionResizeMode(
            grid_.options().column_resize ? QHeaderView::Interactive : QHeaderView::Fixed);
        show_current();
        break;
    }
    case tk::Prop::SelectedCell:
    case tk::Prop::Custom: // the cell editor's text
        model_->refresh_current_row();
        show_current();
        break;
    case tk::Prop::Color: {
        // Done before the palette is read, so that the highlight colours are added to whatever
        // this call has set there.
        set_background(*table_, grid_.color());
        // The current cell stays highlighted when the grid has no focus.
        QPalette pal = table_->palette();
        if (grid_.options().always_show_selection) {
            pal.setColor(QPalette::Inactive, QPalette::Highlight,
                         pal.color(QPalette::Active, QPalette::Highlight));
            pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         pal.color(QPalette::Active, QPalette::HighlightedText));
        }
        table_->setPalette(pal);
        break;
    }
    default:
        break;
    }
}

void GridView::show_current() {
    // The guard stands while the table follows the grid, marking the change as mirrored rather
    // than made by the person.
    MirrorGuard guard;
    const int row = model_->current_row();
    const int col = model_->view_column(grid_.selected_index());
    // An index is made only for a row the model really has. With no current row or no shown column
    // selected, both the selection and the current index are cleared.
    if (row >= 0 && col >= 0 && row < model_->rowCount()) {
        const QModelIndex at = model_->index(row, col);
        table_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        table_->scrollTo(at);
    } else {
        table_->selectionModel()->clearSelection();
        table_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    }
    table_->viewport()->update();
    place_ellipsis();
}

// The button shows only while the grid allows editing and its selected, shown column has the
// ellipsis style on a current row. It has to be called again whenever that cell moves or changes.
void GridView::place_ellipsis() {
    if (detached())
        return;
    const int g = grid_.selected_index();
    const int row = model_->current_row();
    const int col = model_->view_column(g);
    const auto& columns = grid_.columns();
    const bool wanted =
        !detached() && g >= 0 && static_cast<std::size_t>(g) < columns.size() &&
        columns[static_cast<std::size_t>(g)].button_style == tk::ButtonStyle::Ellipsis &&
        row >= 0 && col >= 0 && grid_.options().editing;
    if (!wanted) {
        ellipsis_->hide();
        return;
    }
    const QRect cell = table_->visualRect(model_->index(row, col));
    // A cell without a visible rectangle leaves the button nowhere to go.
    if (!cell.isValid()) {
        ellipsis_->hide();
        return;
    }
    const int side = cell.height();
    // QRect::right() is the last pixel inside the cell, hence the + 1. A cell from 100 to 179 that
    // is 20 high gets its button at 160, covering its last 20 pixels.
    ellipsis_->setGeometry(cell.right() - side + 1, cell.top(), side, side);
    ellipsis_->show();
    ellipsis_->raise();
}

// Runs one user operation on the grid, then brings the table up to date even if the focus was
// refused and the operation skipped. Column widths are kept.
void GridView::grid_action(const std::function<void(tk::Grid&)>& action) {
    act([&] {
        // The grid's operations need the focus in the grid, as a click gives it.
        if (!take_focus())
            return;
        action(grid_);
    });
    // Tested after the action, since what it sets off may have detached this view.
    if (!detached()) {
        reload(false);
        show_current();
    }
}

// Steps through table columns and answers with a grid column. If a code is at 0, its name at 1 and
// the next grid column at 2, a step of 1 from the code passes over 1 and returns the grid column
// shown at 2.
int GridView::next_column(int from, int step) const {
    // The neighbouring shown column, or -1 past the first or last; the columns shown only (the
    // name beside a code) are passed over.
    const int count = model_->columnCount();
    for (int v = model_->view_column(from) + step; v >= 0 && v < count; v += step)
        if (const int g = model_->grid_column(v); g >= 0)
            return g;
    return -1;
}

// Returns true when the key is used up. Keys without a meaning here are swallowed too, so the
// table's own key handling does not move the selection away from the grid's.
bool GridView::key_press(QKeyEvent& e) {
    const int key = e.key();
    const auto mods = e.modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    tk::RecordSet* rs = grid_.record_set();
    // Records count from 1 while table rows count from 0; with no active record set both numbers
    // are 0.
    const int recno = rs && rs->active() ? rs->recno() : 0;
    const int count = rs && rs->active() ? rs->record_count() : 0;

    // The result tells Tab whether there was a column to go to; the arrow keys ignore it and
    // simply stop at the edge.
    auto to_column = [this](int step) {
        const int target = next_column(grid_.selected_index(), step);
        if (target >= 0)
            grid_action([target](tk::Grid& g) { g.user_select_column(target); });
        return target >= 0;
    };
    auto to_row = [this](int target) {
        grid_action([target](tk::Grid& g) { g.user_select_row(target); });
    };

    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Shift+Tab may arrive as Backtab or as Tab with Shift held, and both go back.
        const int step = key == Qt::Key_Backtab || (mods & Qt::ShiftModifier) ? -1 : 1;
        if (grid_.options().tabs && !ctrl && to_column(step))
            return true;
        if (grid_.options().tabs && !ctrl && rs && rs->state() == tk::DataSetState::Insert &&
            model_->columnCount() > 1) {
            // A new row is typed in whole before the grid is left: from its last column Tab goes
            // round to its first.
            const int target = model_->grid_column(step > 0 ? 0 : model_->columnCount() - 1);
            grid_action([target](tk::Grid& g) { g.user_select_column(target); });
            return true;
        }
        // Past the first or last column the focus goes on to the next control.
        tk::Form* form = grid_.form();
        // Uses act alone, because grid_action would first take the focus into the grid that it is
        // meant to leave.
        act([form, step] { form->user_tab(step < 0); });
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        to_column(key == Qt::Key_Left ? -1 : 1);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (ctrl) {
            if (count > 0)
                to_row(key == Qt::Key_Home ? 1 : count);
        } else if (model_->columnCount() > 0) {
            // Home keeps the first grid column it meets, while End goes on overwriting the target
            // up to the last. Name columns give a negative number and are passed over.
            int target = -1;
            for (int v = 0; v < model_->columnCount(); ++v)
                if (const int g = model_->grid_column(v);
                    g >= 0 && (target < 0 || key == Qt::Key_End))
                    target = g;
            if (target >= 0)
                grid_action([target](tk::Grid& g) { g.user_select_column(target); });
        }
        return true;
    case Qt::Key_Up:
        if (recno > 1)
            to_row(recno - 1);
        return true;
    case Qt::Key_Down:
        if (alt) {
            grid_action([](tk::Grid& g) { g.user_edit_button(); });
            return true;
        }
        // With a count of 0 this test fails, so Down goes on to the append below.
        if (recno < count) {
            to_row(recno + 1);
            return true;
        }
        // Down on the last row appends, unless the row is a new one still untouched.
        if (rs && rs->state() == tk::DataSetState::Insert && !rs->modified())
            return true;
        grid_action([](tk::Grid& g) { g.user_append(); });
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (count == 0)
            return true;
        // A viewport of 210 pixels with rows of 21 makes a page of 10. From record 4 of 50, Page
        // Down goes to 14 and Page Up stops at 1. The inner minimum prevents a division by zero,
        // the outer one a page of no rows.
        const int page =
            std::max(1, table_->viewport()->height() /
                            std::max(1, table_->verticalHeader()->defaultSectionSize()));
        const int target =
            key == Qt::Key_PageUp ? std::max(1, recno - page) : std::min(count, recno + page);
        if (target != recno)
            to_row(target);
        return true;
    }
    case Qt::Key_Insert:
        grid_action([](tk::Grid& g) { g.user_append(); });
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl)
            grid_action([](tk::Grid& g) { g.user_edit_button(); });
        else
            grid_action([](tk::Grid& g) { g.user_post(); });
        return true;
    case Qt::Key_Escape:
        grid_action([](tk::Grid& g) { g.user_cancel(); });
        return true;
    case Qt::Key_Delete:
        // Delete without Ctrl is swallowed and changes nothing.
        if (ctrl)
            grid_action([](tk::Grid& g) { g.user_delete(); });
        return true;
    case Qt::Key_Backspace:
        grid_action([](tk::Grid& g) { g.user_key(U'\b'); });
        return true;
    default:
        break;
    }
    // Ctrl+A selects the open cell's text, so that the keys typed next replace it.
    if (ctrl && !alt && key == Qt::Key_A) {
        grid_action([](tk::Grid& g) { g.select_cell_text(); });
        return true;
    }
    if (ctrl || alt) {
        // The key is used up even when it has no shortcut code, so its character never reaches the
        // cell.
        if (const int code = shortcut_code(e)) {
            tk::Form* form = grid_.form();
            act([form, code] { form->user_shortcut(code); });
        }
        return true;
    }
    const QString text = e.text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        const std::u32string chars = text.toStdU32String();
        // All characters go in one action, so the table is filled again once. Holding chars by
        // reference relies on the action running before this call returns.
        grid_action([&chars](tk::Grid& g) {
            for (char32_t ch : chars)
                g.user_key(ch);
        });
        return true;
    }
    // Function keys without Ctrl or Alt are left to Qt, where shortcuts can still use them.
    return key >= Qt::Key_F1 && key <= Qt::Key_F35 ? false : true;
}

bool GridView::mouse_press(QMouseEvent& e) {
    if (e.button() != Qt::LeftButton)
        return true;
    const QModelIndex at = table_->indexAt(e.position().toPoint());
    // A click outside the cells gives row 0 and column -1: nothing is selected, but the grid still
    // takes the focus.
    const int row = at.isValid() ? at.row() + 1 : 0;
    const int column = at.isValid() ? model_->grid_column(at.column()) : -1;
    // The row is chosen before the column, and both are compared inside the action, once the focus
    // is in the grid. A click on a name column has no grid column, so it changes only the row.
    grid_action([row, column](tk::Grid& g) {
        tk::RecordSet* rs = g.record_set();
        if (row > 0 && rs && rs->recno() != row)
            g.user_select_row(row);
        if (column >= 0 && g.selected_index() != column)
            g.user_select_column(column);
    });
    return true;
}

bool GridView::on_event(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress)
        return key_press(*static_cast<QKeyEvent*>(event));
    // The footer's place depends on the table's size. The event is not used up, so Qt handles it
    // as well.
    if (watched == table_ && event->type() == QEvent::Resize)
        show_footer();
    if (watched == table_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return mouse_press(*static_cast<QMouseEvent*>(event));
        // Swallowed so that Qt neither drags a selection nor acts on a double click; the press
        // alone chooses the cell.
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return true;
        case QEvent::Resize:
            place_ellipsis();
            return false;
        default:
            return false;
        }
    }
    return false;
}

} // namespace objv::shell::qt
