// Small helpers several toolkit sources share. Internal to the toolkit.
#pragma once

#include "objv/wire/text.hpp"

#include <string_view>
#include <utility>

namespace objv::tk {

// Field and column names match without regard to ASCII case, as the screens spell them freely.
using wire::iequals;

// A property setter's step: the value moved into the member when it differs; true when it
// changed, so that the caller announces only real changes.
template <typename T> bool assign(T& member, T& value) {
    if (member == value)
        return false;
    member = std::move(value);
    return true;
}

} // namespace objv::tk
