// Who is signed in, on the desktop of a shared server that requires sign-in: the user and role
// in the status bar, and "Arquivo → Sair da sessão" and "Trocar usuário". Without sign-in the
// status bar reads as before and the menu gets no entry.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMenu;

namespace objv::shell::qt {

class MainWindow;

// The status bar's text: "Usuário ana (planejador) — Filial 0002 Filial Campinas — servidor
// 127.0.0.1:8080"; without a signed-in user, from "Filial" on.
QString status_line();

class SessionCommands : public QObject {
public:
    // `reopen` opens the first screen again after a change of user; `quit` ends the program.
    SessionCommands(MainWindow& window, std::function<void()> reopen, std::function<void()> quit);

    // Puts "Sair da sessão" and "Trocar usuário" above the last item of `menu` ("Sair"), and
    // the status line on the window. Only for a signed-in shell: the caller decides.
    void add_to(QMenu* menu);

    // Each closes every screen first (as the person would; a screen that stays open stops it)
    // and ends the session on the server. Signing out then ends the program; changing the user
    // asks who signs in and opens the first screen again for that user (and ends the program
    // when the person gives up).
    void sign_out();
    void switch_user();

private:
    bool end_session();
    MainWindow& window_;
    std::function<void()> reopen_, quit_;
};

} // namespace objv::shell::qt
