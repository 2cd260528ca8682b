/*
 * Menu items: user_click() passes only for an enabled item that is no separator, while click()
 * runs the handler regardless.
 */
#include "objv/toolkit/menu.hpp"

namespace objv::tk {

void MenuItem::set_shortcut(int code) {
    if (shortcut_ == code)
        return;
    shortcut_ = code;
    changed(Prop::Shortcut);
}

void MenuItem::user_click() {
    if (effectively_enabled() && !is_separator())
        click();
}

void MenuItem::click() {
    if (on_click)
        on_click(*this);
}

} // namespace objv::tk
