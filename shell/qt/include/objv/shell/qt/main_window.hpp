// The desktop's main window: a menu bar (the active screen's menus merged between "Arquivo" and
// "Janela"), a window menu, and the MDI area where each open form of the application stands as a
// child window at the form's bounds. Window activation, closing and the busy cursor go both ways
// between Qt and the application object.
#pragma once

#include "objv/toolkit/application.hpp"

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace objv::shell::qt {

class DestroyWatch;
class FormView;

class MainWindow : public QMainWindow {
public:
    MainWindow();
    ~MainWindow() override;

    QMdiArea* mdi_area() const { return mdi_; }
    // The view and the child window of an open form (null when it has none).
    FormView* view_of(const tk::Form* form) const;
    QMdiSubWindow* window_of(const tk::Form* form) const;
    // The text of the "about" box (the configuration in use).
    void set_about_text(const QString& text) { about_text_ = text; }
    // The status text (branch, server): it stays while menus and dialogs come and go.
    void set_status_text(const QString& text);
    QString status_text() const;
    QMenu* window_menu() const { return window_menu_; }
    QMenu* file_menu() const { return file_menu_; }
    // Opens a module's screen through `open` (the module's entry, which runs its factory) as the
    // person's action, and lists it in the "Telas" menu under the caption of the screen it
    // opened, so that a closed screen can be opened again.
    void open_screen(std::function<void()> open);
    QMenu* screens_menu() const { return screens_menu_; }
    // Enter in an edit moves to the next field (on by default); the "Arquivo" menu turns it off.
    bool enter_moves_focus() const { return enter_moves_focus_; }
    void set_enter_moves_focus(bool on);
    QAction* enter_moves_action() const { return enter_moves_; }
    // Closes every screen as if the person closed it; false when one stays open (its close
    // rule kept it).
    bool close_all_screens();
    // The size each screen's window had when it closed, by the form's class, where the person
    // made it larger or smaller than the form's bounds or maximised it: the screen opens so again
    // (the form's bounds stay as they are). Kept between sessions as the text of layout().
    QByteArray layout() const;
    void set_layout(const QByteArray& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Ctrl+Tab and Ctrl+PgDn switch the active screen's tabs before the MDI area takes Ctrl+Tab
    // to switch windows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Child {
        tk::Form* form;
        QPointer<QMdiSubWindow> window;
        QPointer<FormView> view;
        std::shared_ptr<DestroyWatch> watch; // a form dropped without a release
        bool shown = false;
        std::string class_name;      // the form's, read while it lives
        QRect design;                // the form's bounds when it opened
        bool open_maximised = false; // the person had the screen maximised when it last closed
    };
    void add_form(tk::Form& form);
    void form_activated(tk::Form& form);
    void form_released(tk::Form* form);
    void sync_active();
    void place_inside(QMdiSubWindow& window, QRect at) const;
    void remember_place(const Child& gone);
    // The window that comes forward after one closed; `maximised`: the closed one was.
    void activate_remaining(bool maximised);
    void focus_first_control();
    void merge_menus();
    void fill_window_menu();
    void fill_screens_menu();
    void show_about();
    void show_help();
    const Child* child_of(const tk::Form* form) const;
    const Child* child_of(const QMdiSubWindow* window) const;
    Child* child_of(const tk::Form* form);

    QMdiArea* mdi_;
    QMenu* file_menu_;
    QMenu* screens_menu_;
    QMenu* window_menu_;
    QMenu* help_menu_;
    QLabel* status_;
    QAction* enter_moves_;
    bool enter_moves_focus_ = true;
    std::vector<QAction*> merged_;
    std::vector<Child> children_;
    struct Screen {
        QString caption;
        std::function<void()> open;
    };
    std::vector<Screen> screens_;
    struct Place {
        QSize size;
        bool maximised = false;
    };
    std::map<std::string, Place> places_;
    QString about_text_;
    bool busy_cursor_ = false;
    std::vector<tk::Subscription> subs_;
};

} // namespace objv::shell::qt
