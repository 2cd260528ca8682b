/*
 * Puts the program's questions, messages, row choices, help pages and sign-in to the person at the
 * screen as modal Qt dialogs. Each request builds its dialog on the stack, describes it in a
 * ShownDialog and passes both to run, which blocks until the dialog closes; the caller then turns
 * the outcome into a plain value. run also keeps the wait indicator out of the dialog's way and
 * can hand the dialog to a driver. The indicator is made on first use and dropped when the window
 * changes.
 */
#include "objv/shell/qt/qt_person.hpp"

#include "objv/host/help_pages.hpp"
#include "objv/shell/qt/lookup_dialogs.hpp"
#include "objv/shell/qt/sign_in_dialog.hpp"
#include "objv/shell/qt/value_text.hpp"
#include "objv/toolkit/application.hpp"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace objv::shell::qt {

QtPerson::QtPerson(QWidget* window) : window_(window) {}

// The indicator may already have gone with its parent window; wait_ is then null and the delete
// does nothing.
QtPerson::~QtPerson() {
    delete wait_.data();
}

void QtPerson::set_window(QWidget* window) {
    window_ = window;
    // The old indicator belongs to the previous window. With wait_ cleared by the delete,
    // wait_indicator builds the next one over the new window.
    delete wait_.data();
}

QString QtPerson::title_of(host::MsgKind kind) {
    switch (kind) {
    case host::MsgKind::Error:
        return QStringLiteral("Erro");
    case host::MsgKind::Information:
        return QStringLiteral("Informação");
    case host::MsgKind::Warning:
        return QStringLiteral("Atenção");
    case host::MsgKind::Confirmation:
        return QStringLiteral("Confirmação");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new kind is left out.
    return {};
}

// Gives nothing when the person cancels. The user name is remembered only after acceptance, and it
// is offered again the next time the dialog opens.
std::optional<host::Credentials> QtPerson::ask_credentials(const std::string& reason) {
    SignInDialog dialog(reason, last_user_, window_);
    if (run(dialog, {DialogKind::SignIn, host::MsgKind::Information, dialog.windowTitle(),
                     QString::fromStdString(reason)}) != QDialog::Accepted)
        return std::nullopt;
    host::Credentials c = dialog.credentials();
    last_user_ = c.user;
    return c;
}

// The one place where dialogs are executed. It fills in shown.dialog itself, so callers may leave
// that field empty, and it returns the result code of exec.
int QtPerson::run(QDialog& dialog, ShownDialog shown) {
    shown.dialog = &dialog;
    if (driver_) {
        // Handed over once the dialog's own event loop runs, as a person would first see it.
        DialogDriver driver = driver_;
        // The dialog is the timer's context, so the call is dropped if the dialog is destroyed
        // first. The driver is copied so that a change of driver_ in the meantime does not affect
        // this dialog.
        QTimer::singleShot(0, &dialog, [driver, shown] { driver(shown); });
    }
    // The wait indicator would stand over the dialog: a question never waits on a call.
    const bool waiting = wait_ && wait_->isVisible();
    if (waiting)
        wait_->hide();
    const int result = dialog.exec();
    // The wait may have ended while the dialog was open, so having been visible before is not
    // reason enough to show the indicator again.
    if (waiting && wait_->waiting())
        wait_->show();
    // The focus goes back to the window the dialog stood over.
    if (window_)
        window_->activateWindow();
    return result;
}

void QtPerson::show_message(host::MsgKind kind, const std::string& text) {
    QMessageBox box(window_);
    box.setObjectName("message");
    box.setWindowTitle(title_of(kind));
    box.setText(qstr(text));
    switch (kind) {
    case host::MsgKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case host::MsgKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case host::MsgKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case host::MsgKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    run(box, {DialogKind::Message, kind, box.windowTitle(), box.text(), nullptr});
}

// Returns true only for a click on Yes; Esc and closing the box count as No. default_yes decides
// which button Enter presses.
bool QtPerson::ask(const std::string& text, bool default_yes) {
    QMessageBox box(window_);
    box.setObjectName("confirmation");
    box.setWindowTitle(title_of(host::MsgKind::Confirmation));
    box.setIcon(QMessageBox::Question);
    const QString all = qstr(text);
    // A question under a preview of what it would do (lines of a table, a blank line, then the
    // question) shows the preview whole in a fixed-width font, so that its columns line up.
    const qsizetype question_at = all.lastIndexOf(QStringLiteral("\n\n"));
    // Three line breaks before the last blank line mean at least four lines of preview:
    // "a\nb\nc\nd\n\nGo?" splits at 7 with three breaks before it, while "a\n\nGo?" stays a plain
    // message. The last blank line is used, so earlier ones stay inside the preview.
    if (question_at > 0 && all.left(question_at).count(u'\n') >= 3) {
        box.setTextFormat(Qt::RichText);
        // Both parts are escaped because the box now reads HTML. They go into one arg call, so a
        // "%2" inside the preview is not taken for a placeholder.
        box.setText(QStringLiteral("<pre>%1</pre><p>%2</p>")
                        .arg(all.left(question_at).toHtmlEscaped(),
                             all.mid(question_at + 2).toHtmlEscaped()));
    } else {
        box.setText(all);
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    box.setDefaultButton(default_yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // The help context is the screen's F1 page, not a detail of the question.
    run(box,
        {DialogKind::Confirmation, host::MsgKind::Confirmation, box.windowTitle(), all, nullptr});
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

bool QtPerson::confirm(const std::string& text, int) {
    return ask(text, true);
}

// No is the default here, so pressing Enter by habit removes nothing.
bool QtPerson::confirm_removal(const std::string& text, int) {
    return ask(text, false);
}

// Returns true only when a row was chosen and the record set stands on it. Without an active,
// filled set no dialog opens, and on cancel the set is not moved by this method.
bool QtPerson::choose_row(const host::LookupRequest& request) {
    tk::RecordSet* set = request.source ? request.source->record_set() : nullptr;
    if (!set || !set->active() || set->is_empty())
        return false;
    LookupDialog dialog(request, window_);
    if (run(dialog, {DialogKind::Lookup, host::MsgKind::Information, dialog.windowTitle(),
                     qstr(request.title), nullptr}) != QDialog::Accepted)
        return false;
    const int recno = dialog.chosen_recno();
    if (recno <= 0)
        return false;
    // Moving is skipped when the set is already on the chosen record, so nothing is triggered by a
    // move that changes nothing.
    if (set->recno() != recno)
        set->move_to(recno);
    return true;
}

// No value means that there was no active set or that the person cancelled, which differs from an
// accepted but empty list. Unlike choose_row, an empty set still opens the dialog.
std::optional<std::vector<std::string>> QtPerson::choose_rows(const host::ChoiceRequest& request) {
    tk::RecordSet* set = request.source ? request.source->record_set() : nullptr;
    if (!set || !set->active())
        return std::nullopt;
    ChoiceDialog dialog(request, window_);
    if (run(dialog, {DialogKind::Choice, host::MsgKind::Information, dialog.windowTitle(),
                     qstr(request.title), nullptr}) != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen_keys();
}

WaitIndicator& QtPerson::wait_indicator() {
    if (!wait_)
        wait_ = new WaitIndicator(window_);
    return *wait_;
}

void QtPerson::wait_shown(int kind) {
    wait_indicator().begin(kind);
}

// Does not go through wait_indicator, which would create an indicator only to end it.
void QtPerson::wait_hidden() {
    if (wait_)
        wait_->end();
}

void QtPerson::show_help(const std::string& help_file, int context) {
    const auto page = host::find_help_page(context);
    if (!page) {
        QMessageBox box(window_);
        box.setObjectName("help");
        box.setWindowTitle(QStringLiteral("Ajuda"));
        box.setIcon(QMessageBox::Information);
        box.setText(QStringLiteral("Não há página de ajuda para esta tela (contexto %1 de %2).")
                        .arg(context)
                        .arg(help_file.empty() ? QStringLiteral("(nenhum)") : qstr(help_file)));
        box.setStandardButtons(QMessageBox::Ok);
        run(box,
            {DialogKind::Help, host::MsgKind::Information, box.windowTitle(), box.text(), nullptr});
        return;
    }
    // The screen's page in a window of its own, read while the screen waits behind it.
    QDialog window(window_);
    window.setObjectName("help");
    window.setWindowTitle(QStringLiteral("Ajuda — %1").arg(qstr(page->title)));
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QTextBrowser(&window);
    text->setObjectName("page");
    text->setOpenExternalLinks(false);
    text->setHtml(qstr(page->html));
    layout->addWidget(text, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
    // Close has the reject role in a button box, so rejected is the signal that ends the dialog.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    layout->addWidget(buttons);
    window.resize(640, 560);
    run(window, {DialogKind::Help, host::MsgKind::Information, window.windowTitle(),
                 qstr(page->title), nullptr});
}

} // namespace objv::shell::qt
