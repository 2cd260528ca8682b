// The keys a script can press: one character, or a named key.
//
//   a single character     typed into the control ("key medFilial a", key edtX " " for a blank)
//   space                  a blank
//   backspace              removes the last character
//   tab, shift+tab         the next or previous control in tab order
//   enter, esc             post or cancel the current row (grids only)
//   ctrl+X, alt+X, shift+ctrl+X ...   a menu shortcut, X a letter or digit (ctrl+t is 16468)
#pragma once

#include <optional>
#include <string_view>

namespace objv::shell::script {

struct Key {
    enum class Kind { Char, Backspace, Tab, BackTab, Enter, Esc, Shortcut };
    Kind kind = Kind::Char;
    char32_t ch = 0;  // Kind::Char
    int shortcut = 0; // Kind::Shortcut: the menu's shortcut code
};

std::optional<Key> parse_key(std::string_view word);

} // namespace objv::shell::script
