/*
 * Adds the sign-out and switch-user commands to a menu and builds the status line. Both commands
 * first run end_session, which closes the screens and signs out of the server; after that the
 * program either quits or signs in someone else and reopens.
 */
#include "objv/shell/qt/session_commands.hpp"

#include "objv/host/shell_state.hpp"
#include "objv/host/sign_in.hpp"
#include "objv/shell/qt/main_window.hpp"

#include <QAction>
#include <QMenu>

namespace objv::shell::qt {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

QString status_line() {
    const host::ShellConfig& c = host::shell_config();
    const QString where = QStringLiteral("Filial %1 %2 — servidor %3:%4")
                              .arg(q(c.branch_code), q(c.branch_name), q(c.server_host))
                              .arg(c.server_port);
    // Without a profile nobody is signed in, and the line names only the branch and the server.
    const auto& p = host::server_sign_in().profile();
    if (!p)
        return where;
    return QStringLiteral("Usuário %1 (%2) — %3").arg(q(p->user), q(p->role), where);
}

SessionCommands::SessionCommands(MainWindow& window, std::function<void()> reopen,
                                 std::function<void()> quit)
    : QObject(&window), window_(window), reopen_(std::move(reopen)), quit_(std::move(quit)) {}

void SessionCommands::add_to(QMenu* menu) {
    QAction* last = menu->actions().isEmpty() ? nullptr : menu->actions().last();
    auto* out = new QAction(QStringLiteral("Sai&r da sessão"), menu);
    out->setObjectName("signOut");
    connect(out, &QAction::triggered, this, [this] { sign_out(); });
    auto* other = new QAction(QStringLiteral("&Trocar usuário"), menu);
    other->setObjectName("switchUser");
    connect(other, &QAction::triggered, this, [this] { switch_user(); });
    // Inserting before the menu's last entry keeps that entry at the end, with a separator above
    // it. In an empty menu last is null and Qt appends instead.
    menu->insertAction(last, out);
    menu->insertAction(last, other);
    if (last)
        menu->insertSeparator(last);
    window_.set_status_text(status_line());
}

bool SessionCommands::end_session() {
    // The screens close first because they may refuse, and the session must then stay as it is.
    if (!window_.close_all_screens())
        return false;
    host::server_sign_in().sign_out();
    window_.set_status_text(status_line());
    return true;
}

void SessionCommands::sign_out() {
    if (end_session() && quit_)
        quit_();
}

void SessionCommands::switch_user() {
    if (!end_session())
        return;
    // The former user is already signed out here, so a failed or cancelled sign-in leaves no
    // session to return to and the program quits.
    if (!host::server_sign_in().sign_in_interactively("")) {
        if (quit_)
            quit_();
        return;
    }
    window_.set_status_text(status_line());
    if (reopen_)
        reopen_();
}

} // namespace objv::shell::qt
