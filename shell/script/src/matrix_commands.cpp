// "matrix": the person on a matrix control (the sheet screen's), and the keys a script names.
#include "objv/shell/script/failure.hpp"
#include "objv/shell/script/interpreter.hpp"
#include "objv/shell/script/matrix_keys.hpp"
#include "objv/shell/script/targets.hpp"
#include "objv/toolkit/number_entry.hpp"
#include "objv/wire/cents.hpp"

#include <array>
#include <fstream>
#include <sstream>
#include <utility>

namespace objv::shell::script {

// Strips ctrl+ and shift+ in whatever order they come, then wants the rest to be exactly one of
// the names, in lower case. "ctrl+shift+end" gives both flags and End; "ctrl+" alone leaves an
// empty word and gives nullopt.
std::optional<MatrixStroke> parse_matrix_key(std::string_view word) {
    MatrixStroke s;
    for (;;) {
        if (word.starts_with("ctrl+")) {
            s.ctrl = true;
            word.remove_prefix(5);
        } else if (word.starts_with("shift+")) {
            s.shift = true;
            word.remove_prefix(6);
        } else {
            break;
        }
    }
    using K = tk::MatrixKey;
    static constexpr std::array<std::pair<std::string_view, K>, 8> keys{{{"up", K::Up},
                                                                         {"down", K::Down},
                                                                         {"left", K::Left},
                                                                         {"right", K::Right},
                                                                         {"home", K::Home},
                                                                         {"end", K::End},
                                                                         {"tab", K::Tab},
                                                                         {"enter", K::Enter}}};
    for (const auto& [name, key] : keys)
        if (word == name) {
            s.key = key;
            return s;
        }
    return std::nullopt;
}

void Interpreter::matrix(const Command& c) {
    auto& m = find_control_as<tk::Matrix>(c.args[0], "a matrix");
    const std::string action = c.args[1];
    // The table's minimum of two arguments keeps begin() + 2 within the list.
    std::vector<std::string> values(c.args.begin() + 2, c.args.end());
    if (auto why = unreachable_reason(m); !why.empty())
        throw Failure(why);
    // The file is read in full before act, so an unreadable one throws before the focus moves.
    std::string pasted;
    if (action == "paste") {
        std::filesystem::path path(values[0]);
        if (path.is_relative() && !script_folder_.empty())
            path = script_folder_ / path;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw Failure("cannot read " + path.string());
        std::ostringstream text;
        text << in.rdbuf();
        pasted = text.str();
    }
    // Scripts count rows and columns from 1 and the model from 0, so "3" becomes 2 and "0" is
    // refused. std::stoi throws when a word does not start with a number.
    const auto cell = [&values](std::size_t i) {
        const int n = std::stoi(values[i]);
        if (n < 1)
            throw Failure("rows and columns count from 1, not " + values[i]);
        return n - 1;
    };
    // Captures the locals by reference, so dispatch must run the action before this method
    // returns.
    act(c.line, [&] {
        if (!person_focus(m))
            return;
        if (action == "select") {
            m.model().select({cell(0), cell(1)});
            // With four values the second pair follows in its own call, after the first has set
            // its cell: 1 1 2 3 selects {0, 0} and then {1, 2} with true.
            if (values.size() == 4)
                m.model().select({cell(2), cell(3)}, true);
        } else if (action == "key") {
            // check_values accepted this word with the same parser, so the optional is not empty.
            const auto k = *parse_matrix_key(values[0]);
            m.user_key(k.key, k.shift, k.ctrl);
        } else if (action == "type") {
            m.user_type(values[0]);
        } else if (action == "delete") {
            m.user_delete();
        } else if (action == "paste") {
            m.user_paste(pasted);
        } else if (action == "adjust") {
            const auto v = tk::read_typed_number(values[1]);
            if (!v.value)
                throw Failure("matrix adjust needs a number, not " + values[1]);
            // A percentage is passed on as typed, while a total is turned into cents first. Both
            // calls return the reason for a refusal, or an empty string.
            const std::string why = values[0] == "percent"
                                        ? m.model().adjust_percent(*v.value)
                                        : m.model().adjust_to_total(wire::to_cents(*v.value));
            // adjust goes straight to the model, so the refusal is handed to the control's handler
            // from here.
            if (!why.empty() && m.on_refused)
                m.on_refused(m, why);
        } else if (action == "undo") {
            m.user_undo();
        } else if (action == "redo") {
            m.user_redo();
        }
    });
}

} // namespace objv::shell::script
