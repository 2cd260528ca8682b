/*
 * Builds a working desktop inside the test process and drives it like a person. The constructor
 * brings up the window, the dialog script and then the session, and open() loads the first screen.
 * Look-ups go from form to view to widget and give null at the first step that is missing, while
 * keys and clicks are sent to the real widgets. call_server goes around the screens on a
 * connection of its own, so tests can compare what was shown with what was stored.
 */
#include "desktop_fixture.hpp"

#include "objv/host/shell_state.hpp"
#include "objv/shell/qt/edit_view.hpp"
#include "objv/shell/qt/person_actions.hpp"
#include "objv/toolkit/application.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <stdexcept>

namespace objv::shell::qt::testing {

Desktop::Desktop(const std::function<void(SessionOptions&)>& tweak) {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder for the test database");
    window_ = std::make_unique<MainWindow>();
    person_.set_window(window_.get());
    scope_.set_person(person_);
    scope_.set_number_form(objv::tk::NumberForm::Brazilian); // as the desktop's main does
    dialogs_ = std::make_unique<DialogScript>(person_);

    SessionOptions options;
    options.config.database = "sqlite:" + (dir_.path() + "/objvenda.db").toStdString();
    options.seed_for_new_database = "demo";
    options.logger = std::make_shared<spdlog::logger>(
        "qt-test", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    options.logger->set_level(spdlog::level::warn);
    // Runs after the defaults are set and before the session is built, so a test can override any
    // of them.
    if (tweak)
        tweak(options);
    session_.emplace(options);

    window_->show();
    window_->activateWindow();
    // Keys are sent to the focused widget, so the fixture stops here if the window never becomes
    // active, and not later in the middle of a test.
    if (!QTest::qWaitForWindowActive(window_.get()))
        throw std::runtime_error("the main window did not become active");
}

Desktop::~Desktop() {
    // Takes things down in reverse order: the session first, then the script, which unhooks itself
    // from person_, then the window. dir_ is the first member and so is destroyed last, when the
    // session no longer uses the database file in it.
    session_.reset();
    dialogs_.reset();
    window_.reset();
    settle();
}

void Desktop::open() {
    window_->open_screen([this] { session_->open(); });
    settle();
}

tk::Form* Desktop::form(std::string_view name) const {
    return tk::app().find_form(name);
}

FormView* Desktop::view(std::string_view name) const {
    tk::Form* f = form(name);
    return f ? window_->view_of(f) : nullptr;
}

ControlView* Desktop::control_view(std::string_view form_name, std::string_view control) const {
    FormView* v = view(form_name);
    return v ? v->view_named(control) : nullptr;
}

QWidget* Desktop::widget(std::string_view form_name, std::string_view control) const {
    ControlView* v = control_view(form_name, control);
    return v ? v->widget() : nullptr;
}

QLineEdit* Desktop::line(std::string_view form_name, std::string_view control) const {
    auto* v = dynamic_cast<EditView*>(control_view(form_name, control));
    return v ? v->line_edit() : nullptr;
}

void Desktop::type_into(std::string_view form_name, std::string_view control,
                        const QString& text) const {
    QLineEdit* edit = line(form_name, control);
    // ASSERT_NE returns from this helper only; the calling test is marked as failed but carries
    // on.
    ASSERT_NE(edit, nullptr) << control;
    // type() sends to whatever has the focus, so the click decides where the text goes. With the
    // old content selected, the first character replaces it.
    click(edit);
    edit->selectAll();
    type(text);
}

wire::DataPacket Desktop::call_server(const std::string& method,
                                      std::vector<host::ServerArg> args) {
    tk::Form probe("probe", "TProbe");
    auto& net = probe.add<host::TNetConnection>("netProbe");
    net.ServerName = "Vnd06800.rdmObjtVenda";
    net.Host = host::shell_config().server_host;
    net.Port = host::shell_config().server_port;
    net.Open();
    const auto result = net.Server().call(method, std::move(args));
    EXPECT_TRUE(result.ok) << method << ": " << result.error;
    // EXPECT_TRUE does not stop the test, so a failed call still needs a value to return.
    return result.packet.value_or(wire::DataPacket{});
}

QWidget* Desktop::focus() {
    // After a dialog the window system gives the main window its activation back a moment later.
    for (int i = 0; i < 400 && !QApplication::activeWindow(); ++i)
        QTest::qWait(5);
    // The wait above lasts up to about 2 seconds (400 times 5 ms). The result can still be null,
    // and type() and key() throw in that case.
    return QApplication::focusWidget();
}

void Desktop::type(const QString& text) {
    for (QChar ch : text) {
        // Looked up again for each character, since a keystroke may move the focus to another
        // widget.
        QWidget* target = focus();
        if (!target)
            throw std::runtime_error("typing with no widget in focus");
        if (ch.unicode() < 128)
            QTest::keyClick(target, ch.toLatin1());
        else // keyClicks aborts on non-ASCII text
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void Desktop::key(Qt::Key k, Qt::KeyboardModifiers mods) {
    QWidget* target = focus();
    if (!target)
        throw std::runtime_error("a key with no widget in focus");
    QTest::keyClick(target, k, mods);
}

void Desktop::click(QWidget* w, QPoint at) {
    if (!w)
        throw std::runtime_error("clicking a widget that is not there");
    // A null point stands for the centre of the widget. QPoint(0, 0) is null too, so asking for
    // the top left corner also clicks the centre.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
}

void Desktop::settle() {
    // Handling one event can post another, hence several rounds. Deferred deletes are sent
    // explicitly because processEvents leaves them pending when no event loop is running.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace objv::shell::qt::testing
