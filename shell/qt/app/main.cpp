// objvenda: the desktop shell. Loads the sales-target module through the shared session (the
// embedded application server when none is configured) and shows its screens in Qt windows.
#include "objv/host/process_scope.hpp"
#include "objv/host/shell_state.hpp"
#include "objv/host/sign_in.hpp"
#include "objv/shell/command_line.hpp"
#include "objv/shell/qt/last_filter.hpp"
#include "objv/shell/qt/main_window.hpp"
#include "objv/shell/qt/qt_person.hpp"
#include "objv/shell/qt/report_preview.hpp"
#include "objv/shell/qt/session_commands.hpp"
#include "objv/shell/qt/target_file_dialogs.hpp"
#include "objv/shell/qt/translations.hpp"
#include "objv/shell/session.hpp"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>

#include <cstdlib>
#include <iostream>
#include <optional>

namespace {

namespace sh = objv::shell;
namespace host = objv::host;

bool has_display() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* v = std::getenv(name); v && *v)
            return true;
    return false;
}

QString html_escaped(const std::string& s) {
    return QString::fromStdString(s).toHtmlEscaped();
}

QString about_text(const sh::Session& session) {
    const host::ShellConfig& c = host::shell_config();
    auto row = [](const QString& key, const QString& value) {
        return QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(key, value);
    };
    QString server = html_escaped(c.server_host) + QStringLiteral(":%1").arg(c.server_port);
    if (session.embedded())
        server += QStringLiteral(" (embutido)");
    QString text = QStringLiteral("<h3>objvenda</h3><p>Objetivos de vendas das lojas.</p><table>");
    text += row(QStringLiteral("Servidor"), server);
    text += row(QStringLiteral("Banco de dados"), html_escaped(session.database_url()));
    text +=
        row(QStringLiteral("Dialeto"), html_escaped(std::string(host::dialect_name(c.dialect))));
    text += row(QStringLiteral("Filial"),
                html_escaped(c.branch_code) + QStringLiteral(" ") + html_escaped(c.branch_name));
    text += row(QStringLiteral("Uma filial só"),
                c.single_branch ? QStringLiteral("sim") : QStringLiteral("não"));
    text += row(QStringLiteral("Máscara de produto"), c.product_picture.empty()
                                                          ? QStringLiteral("(nenhuma)")
                                                          : html_escaped(c.product_picture));
    text += QStringLiteral("</table>");
    return text;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"objvenda: the desktop shell of the sales-target screens."};
    sh::Settings command_line;
    std::optional<std::filesystem::path> config_file;
    sh::add_settings_options(cli, command_line, config_file);
    CLI11_PARSE(cli, argc, argv);

    // Qt aborts without a display: say so first, and name the ways to run without one.
    if (!has_display()) {
        std::cerr << "objvenda: no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are "
                     "unset); run it under `xvfb-run -a objvenda`, or use the headless shell "
                     "`objvenda-script FILE`.\n";
        return 2;
    }

    sh::SessionOptions options;
    try {
        options.config = sh::to_shell_config(sh::gather_settings(command_line, config_file));
        if (options.config.server_port != 0 && options.config.database.empty())
            throw sh::ConfigError("a configured server needs the database it uses (db, OBJV_DB "
                                  "or --db): the screens' lookups read it");
    } catch (const std::exception& e) {
        std::cerr << "objvenda: " << e.what() << '\n';
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("objvenda"));
    if (!objv::shell::qt::install_translations())
        std::cerr << "objvenda: Qt's Portuguese translations are not installed "
                     "(qt6-translations-l10n); Qt's own buttons stay in English\n";

    objv::shell::qt::QtPerson person;
    objv::shell::qt::MainWindow window;
    person.set_window(&window);
    // The person's choice of what Enter does is kept between sessions.
    QSettings prefs(QStringLiteral("objvenda"), QStringLiteral("desktop"));
    window.set_enter_moves_focus(prefs.value(QStringLiteral("enter_moves"), true).toBool());
    QObject::connect(window.enter_moves_action(), &QAction::toggled, &window,
                     [&prefs](bool on) { prefs.setValue(QStringLiteral("enter_moves"), on); });
    // So are the sizes the person gave the screens' windows.
    window.set_layout(prefs.value(QStringLiteral("layout")).toByteArray());
    // And the sales-target screen's last branch, store and month.
    objv::shell::qt::LastFilterKeeper last_filter(objv::shell::qt::read_last_filter(prefs));
    host::ProcessScope scope;
    scope.set_person(person);
    // Planners type money and quantities as they read them: "1.800" is one thousand eight hundred.
    scope.set_number_form(objv::tk::NumberForm::Brazilian);

    std::optional<sh::Session> session;
    try {
        session.emplace(options);
    } catch (const std::exception& e) {
        std::cerr << "objvenda: " << e.what() << '\n';
        QMessageBox::critical(nullptr, QStringLiteral("objvenda"),
                              QString::fromStdString(e.what()));
        return 1;
    }
    // A server that requires sign-in asks the person before the first screen opens (the profile
    // may give the branch), and again whenever a session expires.
    if (!session->embedded()) {
        auto& sign_in = host::server_sign_in();
        sign_in.ask = [&person](const std::string& reason) {
            return person.ask_credentials(reason);
        };
        if (sign_in.required() && !sign_in.sign_in_interactively(""))
            return 1;
    }
    // Before anything shows the shell's branch.
    last_filter.adopt_branch(!options.config.branch_code.empty());
    // The report screen's PDFs open in a preview window of their own.
    objv::shell::qt::install_report_preview(&window);
    window.set_about_text(about_text(*session));
    objv::shell::qt::TargetFileCommands files(
        &window, {[&](const sh::ExportChoice& c, const sh::Progress& p) {
                      return sh::export_target_file(*session, c, p);
                  },
                  [&](const sh::ImportChoice& c, const sh::Progress& p) {
                      return sh::import_target_file(*session, c, p);
                  },
                  QString::fromStdString(host::shell_config().branch_code),
                  [&](const sh::SalesImportChoice& c, const sh::Progress& p) {
                      return sh::import_sales_file(*session, c, p);
                  }});
    files.add_to(window.file_menu());
    window.set_status_text(objv::shell::qt::status_line());
    // Signed in to a shared server: who it is, and the way out or to another user.
    objv::shell::qt::SessionCommands session_commands(
        window, [&] { window.open_screen([&] { session->open(); }); },
        [&] { QApplication::quit(); });
    if (host::server_sign_in().profile())
        session_commands.add_to(window.file_menu());
    // The screens' bounds are laid out for a main window that fills the screen; without a
    // window manager to maximise it, it takes the screen's available area itself.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();

    // Loading the module runs Initialize, then IniProc opens the first screen; a failure is
    // shown to the person like any other error.
    window.open_screen([&] { session->open(); });
    last_filter.fill_screen();

    const int code = QApplication::exec();
    // Read while the module still provides the screen's filter.
    write_last_filter(prefs, last_filter.last());
    // The session releases the screens and runs Finalize while the window and the person exist.
    session.reset();
    prefs.setValue(QStringLiteral("layout"), window.layout());
    return code;
}
