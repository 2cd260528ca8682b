/*
 * Answers the desktop's dialogs in place of a person. A test queues answers in advance, and
 * on_dialog, called for each dialog shown, records it and then closes it. Help and message dialogs
 * are closed without using up an answer; the others take the next one in first-in, first-out
 * order, so the queue must follow the order of the questions.
 */
#include "dialog_script.hpp"

#include "objv/shell/qt/value_text.hpp"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace objv::shell::qt::testing {

DialogScript::DialogScript(QtPerson& person) : person_(person) {
    // The driver captures this object, so the destructor has to clear it, and the person must
    // outlive the script.
    person_.set_dialog_driver([this](const ShownDialog& shown) { on_dialog(shown); });
}

DialogScript::~DialogScript() {
    person_.set_dialog_driver(nullptr);
}

std::vector<std::string> DialogScript::messages() const {
    std::vector<std::string> out;
    for (const Seen& s : seen_)
        if (s.kind == DialogKind::Message)
            out.push_back(s.text);
    return out;
}

std::vector<std::string> DialogScript::errors() const {
    std::vector<std::string> out;
    for (const Seen& s : seen_)
        if (s.kind == DialogKind::Message && s.message_kind == host::MsgKind::Error)
            out.push_back(s.text);
    return out;
}

void DialogScript::on_dialog(const ShownDialog& shown) {
    // Recorded before the dialog is answered, so one that finds no answer is listed too.
    seen_.push_back({shown.kind, shown.message_kind, utf8(shown.title), utf8(shown.text)});
    if (shown.kind == DialogKind::Help) {
        shown.dialog->reject(); // read and closed
        return;
    }
    if (shown.kind == DialogKind::Message) {
        // A message is read and closed, as a person clicks OK.
        auto* box = static_cast<QMessageBox*>(shown.dialog);
        box->button(QMessageBox::Ok)->click();
        return;
    }
    // Without a queued answer the dialog is rejected and counted, which lets the test go on and
    // fail on unexpected() instead of hanging.
    if (answers_.empty()) {
        ++unexpected_;
        shown.dialog->reject();
        return;
    }
    // Taken off the queue before it runs: an answer may bring up another dialog, and that nested
    // call must find the next answer at the front.
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    answer(shown);
}

void DialogScript::answer_yes() {
    answers_.push_back([](const ShownDialog& s) {
        // The cast is unchecked, so this answer may only meet a message box that has a Yes button.
        static_cast<QMessageBox*>(s.dialog)->button(QMessageBox::Yes)->click();
    });
}

void DialogScript::answer_no() {
    answers_.push_back([](const ShownDialog& s) {
        static_cast<QMessageBox*>(s.dialog)->button(QMessageBox::No)->click();
    });
}

void DialogScript::look_then_answer_no(std::function<void(QMessageBox&)> look) {
    answers_.push_back([look = std::move(look)](const ShownDialog& s) {
        auto* box = static_cast<QMessageBox*>(s.dialog);
        // The callback sees the box while it is still open, before the click closes it.
        look(*box);
        box->button(QMessageBox::No)->click();
    });
}

void DialogScript::press_enter() {
    // The key goes to the dialog and not to a chosen button, so the dialog's own default decides
    // the answer.
    answers_.push_back([](const ShownDialog& s) { QTest::keyClick(s.dialog, Qt::Key_Return); });
}

void DialogScript::choose_typing(const QString& filter) {
    // The text is copied into the answer because it is typed later, when the dialog appears.
    // keyClicks takes ASCII text only.
    answers_.push_back([filter](const ShownDialog& s) {
        auto* d = static_cast<LookupDialog*>(s.dialog);
        QTest::keyClicks(d->filter_edit(), filter);
        QTest::keyClick(d->filter_edit(), Qt::Key_Return);
    });
}

void DialogScript::cancel_lookup() {
    answers_.push_back([](const ShownDialog& s) { s.dialog->reject(); });
}

void DialogScript::choose_keys(std::function<void(ChoiceDialog&)> pick) {
    answers_.push_back([pick = std::move(pick)](const ShownDialog& s) {
        auto* d = static_cast<ChoiceDialog*>(s.dialog);
        // The test marks its choices first; the click on Ok then accepts what it left selected.
        pick(*d);
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
}

} // namespace objv::shell::qt::testing
