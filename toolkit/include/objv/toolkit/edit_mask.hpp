// Edit masks of the form "MASK;SAVE;BLANK", e.g. ">aaaa;0; ", "99;1; ", "999999;0; ".
//
// Mask characters: 'a' a letter or digit (optional), 'A' a letter or digit (required), '9' a
// digit (optional), '0' a digit (required), 'l'/'L' a letter, '>' upper case from here, '<'
// lower case from here, '<>' no case conversion, '\' the next character is a literal; any other
// character is a literal. SAVE is '1' when literals and blanks are part of the stored text,
// '0' when only the entered characters are. BLANK is the character shown for an unfilled
// position. Texts are UTF-8; "letter" includes non-ASCII letters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace objv::tk {

class EditMask {
public:
    EditMask() = default; // no mask: everything passes
    explicit EditMask(std::string_view spec);

    bool empty() const { return slots_.empty(); }
    const std::string& spec() const { return spec_; }
    // Number of editable positions.
    int capacity() const;

    // The stored text after typing `ch` at the end of `stored`, or nullopt when the mask
    // refuses the character (wrong class, or no position left). Case conversion applies.
    std::optional<std::string> type(std::string_view stored, char32_t ch) const;

    // The text as shown: entered characters in their positions, literals, blanks elsewhere.
    std::string display(std::string_view stored) const;
    // The stored text after backspace: the last entered character removed.
    std::string erase_last(std::string_view stored) const;

private:
    enum class Class { Literal, AlnumOpt, AlnumReq, DigitOpt, DigitReq, LetterOpt, LetterReq };
    enum class Case { Keep, Upper, Lower };
    struct Slot {
        Class cls;
        Case case_mode;
        char32_t literal;
    };
    // The entered characters of a stored text, and the stored text of entered characters.
    std::u32string entered(std::string_view stored) const;
    std::string compose(std::u32string_view entered) const;

    std::string spec_;
    std::vector<Slot> slots_;
    bool save_literals_ = false;
    char32_t blank_ = U' ';
};

// UTF-8 helpers shared by masks, edits and grids.
std::u32string utf8_to_u32(std::string_view s);
std::string u32_to_utf8(std::u32string_view s);
std::string u32_to_utf8(char32_t c);
std::size_t utf8_length(std::string_view s);

} // namespace objv::tk
