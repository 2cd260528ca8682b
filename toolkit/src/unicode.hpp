// Character classes and case mapping for the characters these screens meet: ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic. Internal to the toolkit.
#pragma once

namespace objv::tk::unicode {

bool is_digit(char32_t c);
bool is_letter(char32_t c);
char32_t to_upper(char32_t c);
char32_t to_lower(char32_t c);

} // namespace objv::tk::unicode
