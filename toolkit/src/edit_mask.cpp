// Edit masks: parsing "MASK;SAVE;BLANK" and typing into a stored text.
//
// Typing always appends at the first free editable position, as a person types into an empty
// or partly filled masked edit from the left.
#include "objv/toolkit/edit_mask.hpp"

#include "unicode.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace objv::tk {

namespace {

// Each literal in its position and the entered characters in the editable ones, blanks after
// them: the stored text when literals are saved, and the text as shown. A template because the
// slot type is the mask's own.
template <typename Slot>
std::u32string lay_out(const std::vector<Slot>& slots, std::u32string_view chars, char32_t blank) {
    using Class = decltype(Slot::cls);
    std::u32string out;
    std::size_t k = 0;
    for (const auto& slot : slots) {
        if (slot.cls == Class::Literal)
            out.push_back(slot.literal);
        else
            out.push_back(k < chars.size() ? chars[k++] : blank);
    }
    return out;
}

} // namespace

EditMask::EditMask(std::string_view spec) : spec_(spec) {
    // The mask characters of editable positions; any other is a literal.
    static constexpr std::pair<char32_t, Class> kEditable[] = {
        {U'a', Class::AlnumOpt}, {U'A', Class::AlnumReq},  {U'9', Class::DigitOpt},
        {U'0', Class::DigitReq}, {U'l', Class::LetterOpt}, {U'L', Class::LetterReq}};
    const std::u32string s = utf8_to_u32(spec);
    Case case_mode = Case::Keep;
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (c == U';')
            break;
        if (c == U'\\') {
            if (i + 1 < s.size())
                slots_.push_back({Class::Literal, case_mode, s[++i]});
            continue;
        }
        if (c == U'<' && i + 1 < s.size() && s[i + 1] == U'>') {
            case_mode = Case::Keep;
            ++i;
            continue;
        }
        if (c == U'>') {
            case_mode = Case::Upper;
            continue;
        }
        if (c == U'<') {
            case_mode = Case::Lower;
            continue;
        }
        const auto editable = std::find_if(std::begin(kEditable), std::end(kEditable),
                                           [c](const auto& e) { return e.first == c; });
        if (editable != std::end(kEditable))
            slots_.push_back({editable->second, case_mode, 0});
        else
            slots_.push_back({Class::Literal, case_mode, c});
    }
    // Without the second field literals are stored, as the desktop toolkit's default.
    save_literals_ = true;
    if (i < s.size() && s[i] == U';') {
        ++i;
        if (i < s.size() && s[i] != U';')
            save_literals_ = s[i++] != U'0';
        if (i < s.size() && s[i] == U';') {
            ++i;
            if (i < s.size())
                blank_ = s[i];
        }
    }
}

int EditMask::capacity() const {
    int n = 0;
    for (const auto& slot : slots_)
        n += slot.cls != Class::Literal;
    return n;
}

std::u32string EditMask::entered(std::string_view stored) const {
    const std::u32string s = utf8_to_u32(stored);
    if (!save_literals_)
        return s;
    // Stored texts hold every position: take the editable ones that are not blank.
    std::u32string out;
    for (std::size_t i = 0; i < s.size() && i < slots_.size(); ++i)
        if (slots_[i].cls != Class::Literal && s[i] != blank_)
            out.push_back(s[i]);
    return out;
}

std::string EditMask::compose(std::u32string_view chars) const {
    // Nothing entered is an empty text, also when literals are stored, so that a cleared
    // field reads as empty rather than as a row of blanks.
    if (!save_literals_ || chars.empty())
        return u32_to_utf8(chars);
    return u32_to_utf8(lay_out(slots_, chars, blank_));
}

std::optional<std::string> EditMask::type(std::string_view stored, char32_t ch) const {
    if (empty())
        return std::string(stored) + u32_to_utf8(ch);
    std::u32string chars = entered(stored);
    const Slot* slot = nullptr;
    std::size_t k = 0;
    for (const auto& s : slots_) {
        if (s.cls == Class::Literal)
            continue;
        if (k++ == chars.size()) {
            slot = &s;
            break;
        }
    }
    if (!slot)
        return std::nullopt; // every position is filled
    if (slot->case_mode == Case::Upper)
        ch = unicode::to_upper(ch);
    else if (slot->case_mode == Case::Lower)
        ch = unicode::to_lower(ch);
    const bool digit = unicode::is_digit(ch);
    const bool letter = unicode::is_letter(ch);
    bool fits = false;
    switch (slot->cls) {
    case Class::AlnumOpt:
    case Class::AlnumReq:
        fits = digit || letter;
        break;
    case Class::DigitOpt:
    case Class::DigitReq:
        fits = digit;
        break;
    case Class::LetterOpt:
    case Class::LetterReq:
        fits = letter;
        break;
    case Class::Literal:
        break;
    }
    if (!fits)
        return std::nullopt;
    chars.push_back(ch);
    return compose(chars);
}

std::string EditMask::erase_last(std::string_view stored) const {
    if (empty()) {
        std::u32string s = utf8_to_u32(stored);
        if (!s.empty())
            s.pop_back();
        return u32_to_utf8(s);
    }
    std::u32string chars = entered(stored);
    if (!chars.empty())
        chars.pop_back();
    return compose(chars);
}

std::string EditMask::display(std::string_view stored) const {
    if (empty())
        return std::string(stored);
    const std::u32string chars = entered(stored);
    return u32_to_utf8(lay_out(slots_, chars, blank_));
}

} // namespace objv::tk
