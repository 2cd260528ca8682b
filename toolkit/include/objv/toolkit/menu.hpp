// Menus and menu items. A menu item is a control without focus, found by name like any other.
#pragma once

#include "objv/toolkit/control.hpp"

namespace objv::tk {

// Key codes of shortcuts: the key's virtual code plus modifier bits, as the desktop toolkit of
// these screens encodes them (Ctrl+T is 16384 + 84 = 16468).
constexpr int kShift = 0x2000;
constexpr int kCtrl = 0x4000;
constexpr int kAlt = 0x8000;
constexpr int shortcut(int modifiers, char key) { return modifiers + static_cast<int>(key); }

class Menu : public Control {
public:
    Menu(Form* f, std::string name, Control* parent)
        : Control(f, std::move(name), ControlKind::Menu, parent) {}
    bool focusable_kind() const override { return false; }
};

class MenuItem : public Control {
public:
    MenuItem(Form* f, std::string name, Control* parent)
        : Control(f, std::move(name), ControlKind::MenuItem, parent) {}
    bool focusable_kind() const override { return false; }

    int shortcut() const { return shortcut_; }
    void set_shortcut(int code);
    // A separator has the caption "-".
    bool is_separator() const { return caption() == "-"; }

    std::function<void(MenuItem&)> on_click;
    // The person choosing the item: runs on_click when effectively enabled.
    void user_click();
    void click();

private:
    int shortcut_ = 0;
};

} // namespace objv::tk
