// The date editor: the typed text as in any edit, up and down buttons that step the date (a day,
// or a month when the day is not shown), and a calendar popup whose choice is typed into the
// editor as the person would type it. Valid dates are shown in the editor's valid-date colour;
// the weekday name of the date is shown in the tool tip and under the calendar.
#pragma once

#include "objv/host/date_edit.hpp"
#include "objv/shell/qt/edit_view.hpp"

#include <QPointer>

class QCalendarWidget;
class QFrame;
class QLabel;
class QToolButton;

namespace objv::shell::qt {

class DateEditView : public EditView {
public:
    DateEditView(FormView& form, host::TDateEditPlus& date, QWidget* host);
    void apply(tk::Prop p) override;
    QToolButton* up_button() const { return up_; }
    QToolButton* down_button() const { return down_; }
    QToolButton* calendar_button() const { return calendar_button_; }
    // Opens the calendar popup (after moving the focus here); null when the move was refused.
    QCalendarWidget* open_calendar();

protected:
    bool on_event(QObject* watched, QEvent* event) override;
    void show_text() override;

private:
    void step(int delta);
    void choose(const QDate& date);
    void refresh_look();
    host::TDateEditPlus& date_;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QToolButton* calendar_button_ = nullptr;
    QPointer<QFrame> popup_;
    QCalendarWidget* calendar_ = nullptr;
    QLabel* weekday_ = nullptr;
};

} // namespace objv::shell::qt
