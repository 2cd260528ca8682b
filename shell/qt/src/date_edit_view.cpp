/*
 * Shows a date editor as a line edit inside a frame, with a calendar button and, in the UpDown
 * style, two small step buttons. Buttons and keys lead to step() or open_calendar(), and a day
 * picked in the popup goes to choose(). Changes to the date run inside act() once take_focus()
 * succeeds, and show_text() then redraws from the model. Model notices come back through apply(),
 * which renews the colour and tooltip. Running model code can leave the view detached, so
 * detached() is tested again afterwards.
 */
#include "objv/shell/qt/date_edit_view.hpp"

#include "objv/shell/qt/appearance.hpp"
#include "objv/shell/qt/glyphs.hpp"
#include "objv/shell/qt/value_text.hpp"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace objv::shell::qt {

namespace {

// The constructor passes this frame to EditView with a null line edit, so EditView finds the one
// made here with findChild. The stretch of 1 gives it the width that the fixed-width buttons
// leave.
QWidget* make_frame(QWidget* host) {
    auto* w = new QWidget(host);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* line = new QLineEdit(w);
    row->addWidget(line, 1);
    return w;
}

// NoFocus keeps a click from pulling the Qt focus out of the line edit. With auto-repeat, a held
// button goes on emitting clicked, one step each time.
QToolButton* small_button(QWidget* parent, Qt::ArrowType arrow) {
    auto* b = new QToolButton(parent);
    b->setArrowType(arrow);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    b->setFixedWidth(15);
    b->setIconSize(QSize(7, 7));
    return b;
}

QDate qdate(const wire::Date& d) {
    return QDate(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                 static_cast<int>(static_cast<unsigned>(d.day())));
}

} // namespace

DateEditView::DateEditView(FormView& form, host::TDateEditPlus& date, QWidget* host)
    : EditView(form, date, make_frame(host), nullptr), date_(date) {
    // The unchecked cast holds because make_frame() gives the frame a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(widget()->layout());
    // Other styles create no step buttons; on_event() tests up_ to decide whether the arrow keys
    // step the date.
    if (date_.EditStyle_ == host::EditStyle::UpDown) {
        auto* spin = new QWidget(widget());
        auto* col = new QVBoxLayout(spin);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        up_ = small_button(spin, Qt::UpArrow);
        down_ = small_button(spin, Qt::DownArrow);
        up_->setObjectName("up");
        down_->setObjectName("down");
        col->addWidget(up_);
        col->addWidget(down_);
        row->addWidget(spin);
        QObject::connect(up_, &QToolButton::clicked, up_, [this] { step(+1); });
        QObject::connect(down_, &QToolButton::clicked, down_, [this] { step(-1); });
    }
    calendar_button_ = new QToolButton(widget());
    calendar_button_->setObjectName("calendar");
    calendar_button_->setIcon(glyph_icon("calendar"));
    calendar_button_->setFocusPolicy(Qt::NoFocus);
    calendar_button_->setFixedWidth(18);
    row->addWidget(calendar_button_);
    QObject::connect(calendar_button_, &QToolButton::clicked, calendar_button_,
                     [this] { open_calendar(); });
}

void DateEditView::apply(tk::Prop p) {
    EditView::apply(p);
    if (detached())
        return;
    // For Hint, the base has just set the tooltip to the bare hint; refreshing after it puts the
    // weekday line back.
    if (p == tk::Prop::Date || p == tk::Prop::Text || p == tk::Prop::Custom || p == tk::Prop::Hint)
        refresh_look();
}

void DateEditView::show_text() {
    EditView::show_text();
    refresh_look();
}

// Passing Default when the valid colour does not apply clears one set earlier. The tooltip is the
// hint, then the weekday on its own line; if either is empty, the other stands without a line
// break.
void DateEditView::refresh_look() {
    set_text_colour(*line_edit(),
                    date_.shows_valid_colour() ? date_.ValidDateColor : tk::Color::Default);
    QString tip = qstr(date_.hint());
    const std::string weekday = date_.ShowDia() ? date_.weekday_name() : std::string();
    if (!weekday.empty())
        tip = tip.isEmpty() ? qstr(weekday) : tip + u'\n' + qstr(weekday);
    line_edit()->setToolTip(tip);
}

void DateEditView::step(int delta) {
    act([&] {
        if (take_focus())
            date_.user_step(delta);
    });
    // Redrawn even if the focus was refused, so the line always shows what the model holds.
    if (!detached())
        show_text();
}

// Gives the calendar, or null if the focus was refused or the view was detached while taking it.
QCalendarWidget* DateEditView::open_calendar() {
    bool focused = false;
    act([&] { focused = take_focus(); });
    if (!focused || detached())
        return nullptr;
    // Built on the first opening and reused. As a child of the frame, the popup is destroyed with
    // it.
    if (!popup_) {
        popup_ = new QFrame(widget(), Qt::Popup);
        popup_->setFrameStyle(QFrame::Box | QFrame::Plain);
        auto* col = new QVBoxLayout(popup_);
        col->setContentsMargins(2, 2, 2, 2);
        calendar_ = new QCalendarWidget(popup_);
        calendar_->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        calendar_->setGridVisible(true);
        calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        weekday_ = new QLabel(popup_);
        weekday_->setAlignment(Qt::AlignCenter);
        col->addWidget(calendar_);
        col->addWidget(weekday_);
        // The popup is hidden first, so the focus move and the model code in choose() run with it
        // closed.
        QObject::connect(calendar_, &QCalendarWidget::clicked, popup_, [this](QDate d) {
            popup_->hide();
            choose(d);
        });
        // Enter on a day reports activated, not clicked.
        QObject::connect(calendar_, &QCalendarWidget::activated, popup_, [this](QDate d) {
            popup_->hide();
            choose(d);
        });
        QObject::connect(calendar_, &QCalendarWidget::selectionChanged, popup_, [this] {
            if (detached())
                return;
            // The weekday names are the editor's own (Sunday first).
            const int dow = calendar_->selectedDate().dayOfWeek() % 7;
            // Qt counts Monday as 1 and Sunday as 7, so % 7 gives Sunday 0 and Saturday 6. A day
            // beyond the end of the list takes the calendar locale's name.
            const auto& names = date_.NomeSemana;
            weekday_->setText(
                static_cast<std::size_t>(dow) < names.size()
                    ? qstr(names[static_cast<std::size_t>(dow)])
                    : calendar_->locale().dayName(calendar_->selectedDate().dayOfWeek()));
        });
    }
    const auto current = date_.GetDate();
    calendar_->setSelectedDate(current ? qdate(*current) : QDate::currentDate());
    // Qt emits this only when the date differs from the one selected; emitting it by hand fills
    // the label when the popup opens on the same day again.
    Q_EMIT calendar_->selectionChanged();
    popup_->adjustSize();
    // A popup is a window of its own, so it needs screen coordinates: just below the field's left
    // corner.
    popup_->move(widget()->mapToGlobal(QPoint(0, widget()->height())));
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
    return calendar_;
}

void DateEditView::choose(const QDate& d) {
    // The person's choice is typed as its digits: the editor keeps what it shows of it.
    char digits[16];
    // 5 March 2024 becomes "05032024": day, month, year, padded with zeros and without separators.
    std::snprintf(digits, sizeof digits, "%02d%02d%04d", d.day(), d.month(), d.year());
    act([&] {
        if (take_focus())
            date_.user_type(digits);
    });
    if (!detached())
        show_text();
}

// These keys must be taken before EditView sees them: there Alt+Down presses a lookup button, and
// plain Up and Down are left to the parent.
bool DateEditView::on_event(QObject* watched, QEvent* event) {
    if (watched == line_edit() && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const bool alt = e->modifiers() & Qt::AltModifier;
        if ((alt && e->key() == Qt::Key_Down) || e->key() == Qt::Key_F4) {
            open_calendar();
            return true;
        }
        if (up_ && !alt && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
            step(e->key() == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return EditView::on_event(watched, event);
}

} // namespace objv::shell::qt
