// The person in front of the desktop shell: the host's messages, questions, lookups and waits as
// Qt dialogs, modal over the main window.
//
// Test hook: a dialog driver, when set, is handed every dialog once it is on the screen (from
// inside its own event loop), so that a test can read it and answer it by acting on its widgets
// (clicking a button, typing into the filter) instead of a person. Nothing else changes: the
// dialog is the same one a person sees.
#pragma once

#include "objv/host/person.hpp"
#include "objv/host/sign_in.hpp"
#include "objv/shell/qt/wait_indicator.hpp"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace objv::shell::qt {

enum class DialogKind { Message, Confirmation, Lookup, Choice, Help, SignIn };

struct ShownDialog {
    DialogKind kind;
    host::MsgKind message_kind = host::MsgKind::Information; // for messages and confirmations
    QString title;
    QString text; // the message or question; the title for lookups
    QDialog* dialog = nullptr;
};

using DialogDriver = std::function<void(const ShownDialog&)>;

class QtPerson : public host::Person {
public:
    explicit QtPerson(QWidget* window = nullptr);
    ~QtPerson() override;

    // The window the dialogs stand over (the main window).
    void set_window(QWidget* window);
    // Replaces the person at the dialogs (tests); an empty driver gives them back to the person.
    void set_dialog_driver(DialogDriver driver) { driver_ = std::move(driver); }

    void show_message(host::MsgKind kind, const std::string& text) override;
    bool confirm(const std::string& text, int help_context) override;
    bool confirm_removal(const std::string& text, int help_context) override;
    bool choose_row(const host::LookupRequest& request) override;
    std::optional<std::vector<std::string>>
    choose_rows(const host::ChoiceRequest& request) override;
    void wait_shown(int kind) override;
    void wait_hidden() override;
    void show_help(const std::string& help_file, int context) override;
    // User and password for the application server (SignInDialog); nullopt when cancelled. The
    // last user given is offered again.
    std::optional<host::Credentials> ask_credentials(const std::string& reason);

    WaitIndicator& wait_indicator();

    // The title of a message box of that kind ("Erro", "Informação", ...).
    static QString title_of(host::MsgKind kind);

private:
    int run(QDialog& dialog, ShownDialog shown);
    bool ask(const std::string& text, bool default_yes);
    QPointer<QWidget> window_;
    DialogDriver driver_;
    // Owned here, or by the window it stands over when that goes first.
    QPointer<WaitIndicator> wait_;
    std::string last_user_;
};

} // namespace objv::shell::qt
