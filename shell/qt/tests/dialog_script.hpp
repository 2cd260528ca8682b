// The person at the dialogs, scripted for the tests through the desktop person's dialog driver:
// every dialog shown is recorded; queued answers answer the next dialogs by acting on their
// widgets; a message box without a queued answer is closed with OK; a question, lookup or list
// without one is refused and counted as unexpected.
#pragma once

#include "objv/shell/qt/lookup_dialogs.hpp"
#include "objv/shell/qt/qt_person.hpp"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QMessageBox;

namespace objv::shell::qt::testing {

class DialogScript {
public:
    struct Seen {
        DialogKind kind;
        host::MsgKind message_kind;
        std::string title;
        std::string text;
    };

    explicit DialogScript(QtPerson& person);
    ~DialogScript();

    const std::vector<Seen>& seen() const { return seen_; }
    // The texts of the message boxes shown (errors, information, warnings), in order.
    std::vector<std::string> messages() const;
    std::vector<std::string> errors() const;
    int unexpected() const { return unexpected_; }
    void clear() { seen_.clear(); }

    void answer_yes();
    void answer_no();
    // The next question, looked at while it is on the screen, then answered "Não".
    void look_then_answer_no(std::function<void(QMessageBox&)> look);
    // The next question, answered by pressing Enter (its default button).
    void press_enter();
    // The next lookup: types the text into its filter, then presses Enter.
    void choose_typing(const QString& filter);
    void cancel_lookup();
    // The next multiple choice, answered by a function of its dialog, then OK.
    void choose_keys(std::function<void(ChoiceDialog&)> pick);

private:
    void on_dialog(const ShownDialog& shown);
    QtPerson& person_;
    std::vector<Seen> seen_;
    std::deque<std::function<void(const ShownDialog&)>> answers_;
    int unexpected_ = 0;
};

} // namespace objv::shell::qt::testing
