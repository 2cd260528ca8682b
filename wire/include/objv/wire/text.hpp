// The text helpers every layer shares. Names, codes, keys and settings are ASCII words: these work
// on ASCII letters and blanks and leave every other byte (UTF-8 included) as it is.
#pragma once

#include <string>
#include <string_view>

namespace objv::wire {

// iequals() — True when the two texts are equal without regard to ASCII case ("cdFilial" and
// "CDFILIAL").
inline bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

namespace detail {
// The text with the ASCII letters of one case, from `first`, moved to the case from `to_first`.
inline std::string with_letters_from(std::string_view s, char first, char to_first) {
    std::string out(s);
    for (char& c : out)
        if (c >= first && c <= first + ('z' - 'a'))
            c = static_cast<char>(c - first + to_first);
    return out;
}
} // namespace detail

// upper(), lower() — The text with its ASCII letters in upper or lower case.
inline std::string upper(std::string_view s) {
    return detail::with_letters_from(s, 'a', 'A');
}
inline std::string lower(std::string_view s) {
    return detail::with_letters_from(s, 'A', 'a');
}

// trim() — The text without the blanks (spaces and tabs unless told) at either end.
inline std::string_view trim(std::string_view s, std::string_view blanks = " \t") {
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

} // namespace objv::wire
