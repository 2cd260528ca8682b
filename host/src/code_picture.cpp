// Code pictures: the edit masks the shell configures for kinds of codes, and formatting a code
// text by one of them.
#include "objv/host/functions.hpp"

#include "objv/host/shell_state.hpp"
#include "objv/toolkit/edit_mask.hpp"

#include <cctype>

namespace objv::host {

std::string DBPict(int picture_kind) {
    return picture_kind == 0 ? shell_config().product_picture : std::string();
}

bool ValidEx(tk::DataSource*, int picture_kind, std::string& text, int, const std::string&, bool) {
    auto picture = DBPict(picture_kind);
    if (picture.empty())
        return true;
    tk::EditMask mask(picture);
    std::string stored;
    for (char32_t ch : tk::utf8_to_u32(text)) {
        if (auto next = mask.type(stored, ch)) {
            stored = std::move(*next);
            continue;
        }
        // Separators the person typed along with the code are the picture's own literals.
        bool separator =
            !(ch < 128 && std::isalnum(static_cast<unsigned char>(ch))) && ch < 128 && ch != U' ';
        if (!separator)
            return false;
    }
    text = mask.display(stored);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return true;
}

} // namespace objv::host
