/*
 * Turns the word a script uses for a key into a Key: one character, a named key or a shortcut with
 * modifiers. parse_key tries them in that order and passes what is left, in lower case, to
 * parse_shortcut. A word that fits none gives nullopt.
 */
#include "objv/shell/script/keys.hpp"

#include "objv/toolkit/edit_mask.hpp"
#include "objv/toolkit/menu.hpp"
#include "objv/wire/text.hpp"

#include <cctype>
#include <string>

namespace objv::shell::script {

namespace {

using wire::lower;

std::optional<Key> parse_shortcut(const std::string& word) {
    int modifiers = 0;
    std::size_t start = 0;
    while (true) {
        auto plus = word.find('+', start);
        // A plus at the very end is no separator: "ctrl++" leaves "+" as the last part, which is
        // refused below.
        if (plus == std::string::npos || plus + 1 == word.size())
            break;
        auto part = word.substr(start, plus - start);
        if (part == "ctrl")
            modifiers |= tk::kCtrl;
        else if (part == "alt")
            modifiers |= tk::kAlt;
        else if (part == "shift")
            modifiers |= tk::kShift;
        else
            return std::nullopt;
        start = plus + 1;
    }
    auto last = word.substr(start);
    // At least one modifier and a single letter or digit are required, so "f5" and "ctrl+f5" both
    // give nullopt.
    if (modifiers == 0 || last.size() != 1 || !std::isalnum(static_cast<unsigned char>(last[0])))
        return std::nullopt;
    // Shortcut codes carry the key's virtual code: the upper-case letter or the digit.
    char key = static_cast<char>(std::toupper(static_cast<unsigned char>(last[0])));
    Key k;
    k.kind = Key::Kind::Shortcut;
    k.shortcut = tk::shortcut(modifiers, key);
    return k;
}

} // namespace

std::optional<Key> parse_key(std::string_view word) {
    auto chars = tk::utf8_to_u32(word);
    // Counted in characters, not bytes, and before lowering, so an accented letter counts as one
    // and capitals keep their case.
    if (chars.size() == 1)
        return Key{Key::Kind::Char, chars[0], 0};
    const std::string name = lower(word);
    if (name == "space")
        return Key{Key::Kind::Char, U' ', 0};
    if (name == "backspace")
        return Key{Key::Kind::Backspace, 8, 0};
    if (name == "tab")
        return Key{Key::Kind::Tab, 0, 0};
    if (name == "shift+tab")
        return Key{Key::Kind::BackTab, 0, 0};
    if (name == "enter")
        return Key{Key::Kind::Enter, 0, 0};
    if (name == "esc")
        return Key{Key::Kind::Esc, 0, 0};
    return parse_shortcut(name);
}

} // namespace objv::shell::script
