// Host functions over controls: grid columns by field and enabling a container's content.
#include "objv/host/functions.hpp"

#include "objv/toolkit/edit.hpp"

namespace objv::host {

int IndiceCol(const tk::Grid& grid, std::string_view field_name) {
    return grid.column_index(field_name);
}

void SetChildEnabled(tk::Control& container, bool enabled) {
    for (auto* child : container.children()) {
        // A read-only edit only displays (a name beside its code): it never takes input.
        auto* edit = dynamic_cast<tk::Edit*>(child);
        child->set_enabled(edit && edit->read_only() ? false : enabled);
        SetChildEnabled(*child, enabled);
    }
}

} // namespace objv::host
