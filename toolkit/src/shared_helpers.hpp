// Small helpers several toolkit sources share. Internal to the toolkit.
#pragma once

#include <string_view>
#include <utility>

namespace objv::tk {

// Field and column names match without regard to ASCII case, as the screens spell them freely.
inline bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// A property setter's step: the value moved into the member when it differs; true when it
// changed, so that the caller announces only real changes.
template <typename T> bool assign(T& member, T& value) {
    if (member == value)
        return false;
    member = std::move(value);
    return true;
}

} // namespace objv::tk
