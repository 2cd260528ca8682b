// A desktop session for the tests: the main window on the screen, the desktop person with its
// dialogs scripted, and the shared session over a fresh SQLite file with the demo data and the
// application server in-process. Keys and clicks go to the widgets as Qt Test sends them.
#pragma once

#include "dialog_script.hpp"
#include "objv/host/connection.hpp"
#include "objv/host/process_scope.hpp"
#include "objv/shell/qt/form_view.hpp"
#include "objv/shell/qt/main_window.hpp"
#include "objv/shell/qt/qt_person.hpp"
#include "objv/shell/session.hpp"

#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLineEdit;

namespace objv::shell::qt::testing {

class Desktop {
public:
    explicit Desktop(const std::function<void(SessionOptions&)>& tweak = {});
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Loads the module and runs IniProc, as the shell does on start.
    void open();

    MainWindow& window() { return *window_; }
    DialogScript& dialogs() { return *dialogs_; }
    QtPerson& person() { return person_; }
    Session& session() { return *session_; }

    // An open form by class or screen name, and its parts on the screen (null when absent).
    tk::Form* form(std::string_view name) const;
    FormView* view(std::string_view form) const;
    QWidget* widget(std::string_view form, std::string_view control) const;
    ControlView* control_view(std::string_view form, std::string_view control) const;
    QLineEdit* line(std::string_view form, std::string_view control) const;
    // The person clicking into the edit and typing the text over its content.
    void type_into(std::string_view form, std::string_view control, const QString& text) const;

    // What the shell's application server answers a fresh connection, as another client would
    // see it; a failed call fails the test and gives an empty packet.
    static wire::DataPacket call_server(const std::string& method,
                                        std::vector<host::ServerArg> args);

    // The widget with the Qt focus.
    static QWidget* focus();
    // Types into the focused widget key by key (non-ASCII characters too).
    static void type(const QString& text);
    static void key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    static void click(QWidget* widget, QPoint at = QPoint());
    // Lets pending events run (window activation, deferred deletes).
    static void settle();

private:
    QTemporaryDir dir_;
    QtPerson person_;
    host::ProcessScope scope_; // the person, while the desktop lives
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<DialogScript> dialogs_;
    std::optional<Session> session_;
};

} // namespace objv::shell::qt::testing
