// A form's menu bar as Qt menus and actions: captions, enabled and visible states, hints and
// shortcuts follow the menu items; choosing an action (or pressing its shortcut) is the person
// choosing the item.
#pragma once

#include "objv/toolkit/form.hpp"
#include "objv/toolkit/menu.hpp"

#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace objv::shell::qt {

class MenuBinding {
public:
    MenuBinding(tk::Form& form, QWidget* owner);
    ~MenuBinding();
    MenuBinding(const MenuBinding&) = delete;
    MenuBinding& operator=(const MenuBinding&) = delete;

    // The top-level menus, in the order of the form's menu items.
    std::vector<QMenu*> menus() const;
    // The action of a menu item (null when it has none).
    QAction* action_of(const tk::MenuItem& item) const;
    void detach();

private:
    struct Entry {
        tk::MenuItem* item;
        QPointer<QAction> action;
    };
    void add_items(tk::Control& parent, QMenu* menu);
    void refresh(Entry& e);
    void refresh_all();

    std::vector<QPointer<QMenu>> top_;
    std::vector<Entry> entries_;
    std::vector<tk::Subscription> subs_;
    bool detached_ = false;
};

} // namespace objv::shell::qt
