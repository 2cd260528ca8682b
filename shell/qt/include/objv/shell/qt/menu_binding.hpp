// A form's menu bar as Qt menus and actions: captions, enabled and visible states, hints and
// shortcuts follow the menu items; choosing an action (or pressing its shortcut) is the person
// choosing the item. Each caption shows a mnemonic (Alt+letter) of its own among its siblings:
// the first letter of its words not taken yet, else any letter of it.
#pragma once

#include "objv/toolkit/form.hpp"
#include "objv/toolkit/menu.hpp"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace objv::shell::qt {

// The mnemonics of the shell's own menus ("&Arquivo", "&Telas", "&Janela", "Aj&uda"): the
// screens' top-level menus take other letters.
inline constexpr const char* shell_menu_letters = "ATJU";

// The caption with an '&' before the letter chosen for it; `taken` holds the letters (upper
// case) already used among its siblings and gets the new one. A caption that has an '&' of its
// own keeps it.
QString with_mnemonic(const QString& caption, QString& taken);

// The letters the menu bar takes while the form is active: the shell's menus and the form's
// top-level menus (other mnemonics of the form, as its tabs', keep clear of them).
QString menu_bar_letters(const tk::Form& form);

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
        QString taken; // the letters its siblings took before it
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
