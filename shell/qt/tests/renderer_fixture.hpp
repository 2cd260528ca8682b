// Forms of the tests' own on the desktop, without a server: a main window, the desktop person
// with scripted dialogs, and the application's forms dropped afterwards.
#pragma once

#include "dialog_script.hpp"
#include "objv/host/process_scope.hpp"
#include "objv/shell/qt/form_view.hpp"
#include "objv/shell/qt/main_window.hpp"
#include "objv/toolkit/application.hpp"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace objv::shell::qt::testing {

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>();
        person.set_window(window.get());
        scope.set_person(person);
        scope.set_number_form(objv::tk::NumberForm::Brazilian); // as the desktop's main does
        dialogs = std::make_unique<DialogScript>(person);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        tk::app().reset();
        dialogs.reset();
        window.reset();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Adopts and shows a form built by `build`, as a module's factory does.
    template <typename Build> tk::Form& show_form(const char* name, Build build) {
        auto owned = std::make_unique<tk::Form>(name, std::string("T") + name);
        owned->set_bounds({10, 10, 420, 300});
        owned->set_caption(name);
        build(*owned);
        tk::Form& f = tk::app().adopt(std::move(owned));
        f.show();
        QCoreApplication::processEvents();
        return f;
    }
    FormView& view(const tk::Form& f) { return *window->view_of(&f); }
    QWidget* widget(const tk::Form& f, const char* control) {
        return view(f).widget_named(control);
    }
    // The widget with the Qt focus, once the window system has given the main window back its
    // activation after a dialog.
    static QWidget* focus() {
        for (int i = 0; i < 400 && !QApplication::activeWindow(); ++i)
            QTest::qWait(5);
        return QApplication::focusWidget();
    }

    QtPerson person;
    host::ProcessScope scope;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<DialogScript> dialogs;
};

} // namespace objv::shell::qt::testing
