/*
 * Classifies and maps single code points by range checks alone, with no locale and no lookup
 * table. The two case mappings turn one character into one character and hand back unchanged
 * whatever they hold no rule for, so digits and signs pass through. For Latin Extended-A both rely
 * on the same pair of helpers, one telling whether a code point has a partner, the other which
 * half it is.
 */
#include "unicode.hpp"

namespace objv::tk::unicode {

bool is_digit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

bool is_letter(char32_t c) {
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))
        return true;
    if (c < 0xAA)
        return false;
    if (c == 0xAA || c == 0xB5 || c == 0xBA)
        return true;
    // The multiplication sign U+00D7 and the division sign U+00F7 lie in the middle of the Latin-1
    // letters.
    if (c >= 0xC0 && c <= 0x24F) // Latin-1 letters and Latin Extended-A/B
        return c != 0xD7 && c != 0xF7;
    if (c >= 0x370 && c <= 0x3FF) // Greek
        return c != 0x375 && c != 0x37E && c != 0x384 && c != 0x385 && c != 0x387;
    if (c >= 0x400 && c <= 0x52F) // Cyrillic
        return !(c >= 0x482 && c <= 0x489);
    if (c >= 0x1E00 && c <= 0x1FFF) // Latin Extended Additional, Greek Extended
        return true;
    return false;
}

namespace {

// Latin Extended-A pairs a capital with the small letter after it, the pairing flipping parity
// at U+0139 and again at U+014A and U+0179.
bool latin_a_is_upper(char32_t c) {
    if (c >= 0x100 && c <= 0x137)
        return c % 2 == 0;
    if (c >= 0x139 && c <= 0x148)
        return c % 2 == 1;
    if (c >= 0x14A && c <= 0x177)
        return c % 2 == 0;
    if (c >= 0x179 && c <= 0x17E)
        return c % 2 == 1;
    return false;
}

// Must be asked before latin_a_is_upper, whose false also covers characters without a partner:
// otherwise to_upper would turn U+0138 into U+0137.
bool latin_a_paired(char32_t c) {
    return (c >= 0x100 && c <= 0x137) || (c >= 0x139 && c <= 0x148) || (c >= 0x14A && c <= 0x177) ||
           (c >= 0x179 && c <= 0x17E);
}

} // namespace

char32_t to_upper(char32_t c) {
    if (c >= U'a' && c <= U'z')
        return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    if (latin_a_paired(c))
        return latin_a_is_upper(c) ? c : c - 1;
    // Final sigma U+03C2 stays as it is, because 32 below it lies U+03A2, which is unassigned.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return c - 32;
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

char32_t to_lower(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c == 0x178)
        return 0xFF;
    if (latin_a_paired(c))
        return latin_a_is_upper(c) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

} // namespace objv::tk::unicode
