// UTF-8 conversions. Malformed input decodes to U+FFFD rather than failing: texts come from
// people and packets, and a wrong byte must not stop a screen.
#include "objv/toolkit/edit_mask.hpp"

namespace objv::tk {

std::u32string utf8_to_u32(std::string_view s) {
    std::u32string out;
    // Each code point uses up at least one byte, so the byte count is an upper bound and the
    // string need not grow.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The last byte of the sequence must lie inside the text. For C3 A9 at i = 0, 0 + 1 < 2
        // holds and the result is U+00E9; a lone C3 at the end fails and no byte past the end is
        // read.
        bool ok = i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        // Only the lead byte is given up, so the bytes after it are looked at afresh: C3 41
        // becomes U+FFFD followed by 'A', not one character swallowing the letter.
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The lead byte tells the length and the following bytes carry six bits each, low bits last.
// U+00E7 gives C0 | 3 = C3 and 80 | 27 = A7.
std::string u32_to_utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x110000) {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // Values above U+10FFFF have no UTF-8 form, so the bytes of U+FFFD stand in.
        out = "\xEF\xBF\xBD";
    }
    return out;
}

std::string u32_to_utf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s)
        out += u32_to_utf8(c);
    return out;
}

// Counts the bytes that are not continuation bytes, one per character: 6E C3 A3 6F is four bytes
// and gives 3. For well-formed text this equals the length of what utf8_to_u32 returns.
std::size_t utf8_length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace objv::tk
