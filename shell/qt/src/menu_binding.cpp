/*
 * Builds Qt menus from a form's menu controls and keeps each action's text, visibility, enabled
 * state, hint and shortcut in step with its item. The constructor walks the items, recording one
 * entry for each, then observes them and refreshes all entries once. Clicks go back to the item
 * through PersonActions. After detach() neither clicks nor observed changes reach the items.
 */
#include "objv/shell/qt/menu_binding.hpp"

#include "objv/shell/qt/key_codes.hpp"
#include "objv/shell/qt/person_actions.hpp"
#include "objv/shell/qt/value_text.hpp"

#include <QAction>
#include <QMenu>

namespace objv::shell::qt {

namespace {
bool has_items(const tk::Control& c) {
    for (const tk::Control* child : c.children())
        if (child->kind() == tk::ControlKind::MenuItem)
            return true;
    return false;
}
} // namespace

// Marks the first free letter or digit that starts a word, else the first free one anywhere, and
// adds it to taken in upper case. With F taken, "File form" becomes "F&ile form" and taken becomes
// "FI". A caption that already has an ampersand, or has no free character, comes back as it is and
// adds nothing.
QString with_mnemonic(const QString& caption, QString& taken) {
    if (caption.contains(u'&'))
        return caption;
    auto free_at = [&](qsizetype i) {
        const QChar c = caption.at(i);
        return c.isLetterOrNumber() && !taken.contains(c.toUpper());
    };
    qsizetype at = -1;
    for (qsizetype i = 0; i < caption.size() && at < 0; ++i)
        if ((i == 0 || caption.at(i - 1).isSpace()) && free_at(i))
            at = i;
    for (qsizetype i = 0; i < caption.size() && at < 0; ++i)
        if (free_at(i))
            at = i;
    if (at < 0)
        return caption;
    taken += caption.at(at).toUpper();
    QString out = caption;
    out.insert(at, u'&');
    return out;
}

// Repeats the constructor's walk from the same starting letters, keeping just the letters used.
// The two walks must stay alike for the answer to match the real menu bar.
QString menu_bar_letters(const tk::Form& form) {
    QString taken = QString::fromLatin1(shell_menu_letters);
    for (const auto& c : form.controls()) {
        if (c->kind() != tk::ControlKind::Menu)
            continue;
        for (tk::Control* child : c->children())
            if (auto* item = dynamic_cast<tk::MenuItem*>(child))
                with_mnemonic(qstr(item->caption()), taken);
    }
    return taken;
}

MenuBinding::MenuBinding(tk::Form& form, QWidget* owner) {
    QString top_taken = QString::fromLatin1(shell_menu_letters);
    for (const auto& c : form.controls()) {
        if (c->kind() != tk::ControlKind::Menu)
            continue;
        for (tk::Control* child : c->children()) {
            auto* item = dynamic_cast<tk::MenuItem*>(child);
            if (!item)
                continue;
            auto* menu = new QMenu(qstr(item->caption()), owner);
            menu->setObjectName(qstr(item->name()));
            top_.emplace_back(menu);
            // Stores the letters taken before this item chose its own, so a later refresh()
            // reaches the same choice instead of finding its own letter occupied.
            entries_.push_back({item, menu->menuAction(), top_taken});
            with_mnemonic(qstr(item->caption()), top_taken);
            add_items(*item, menu);
        }
    }
    // Observers are added once the entries are complete, and a change in one item refreshes them
    // all.
    for (Entry& e : entries_) {
        subs_.push_back(e.item->observe([this](tk::Control&, tk::Prop p) {
            if (detached_)
                return;
            if (p == tk::Prop::Enabled || p == tk::Prop::Visible)
                refresh_all();
            else
                for (Entry& other : entries_)
                    refresh(other);
        }));
    }
    refresh_all();
}

MenuBinding::~MenuBinding() {
    // The observers capture this, so they are dropped before the menus they update.
    subs_.clear();
    for (auto& m : top_)
        delete m.data();
}

void MenuBinding::add_items(tk::Control& parent, QMenu* menu) {
    // Letters need to differ only within one menu, so each submenu starts afresh.
    QString taken;
    for (tk::Control* child : parent.children()) {
        auto* item = dynamic_cast<tk::MenuItem*>(child);
        if (!item)
            continue;
        if (item->is_separator()) {
            entries_.push_back({item, menu->addSeparator(), {}});
            continue;
        }
        const QString before = taken;
        with_mnemonic(qstr(item->caption()), taken);
        if (has_items(*item)) {
            QMenu* sub = menu->addMenu(qstr(item->caption()));
            sub->setObjectName(qstr(item->name()));
            entries_.push_back({item, sub->menuAction(), before});
            add_items(*item, sub);
            continue;
        }
        QAction* action = menu->addAction(qstr(item->caption()));
        action->setObjectName(qstr(item->name()));
        entries_.push_back({item, action, before});
        // With the action as context, the connection ends when the action is deleted. The
        // destructor deletes the menus and their actions, so the captured this is not used
        // afterwards.
        QObject::connect(action, &QAction::triggered, action, [this, item] {
            // A click made while another action is running is dropped, not queued.
            if (detached_ || PersonActions::running())
                return;
            PersonActions::run([item] { item->user_click(); });
        });
    }
}

void MenuBinding::refresh(Entry& e) {
    if (!e.action)
        return;
    if (!e.item->is_separator()) {
        // Works on a copy, because the entry's letters must stay as they were for the next
        // refresh.
        QString taken = e.taken;
        e.action->setText(with_mnemonic(qstr(e.item->caption()), taken));
    }
    e.action->setVisible(e.item->visible());
    e.action->setEnabled(e.item->effectively_enabled());
    e.action->setStatusTip(qstr(e.item->hint()));
    e.action->setToolTip(qstr(e.item->hint()));
    // An action that opens a submenu is given no shortcut.
    if (!e.action->menu())
        e.action->setShortcut(key_sequence(e.item->shortcut()));
}

void MenuBinding::refresh_all() {
    for (Entry& e : entries_)
        refresh(e);
}

std::vector<QMenu*> MenuBinding::menus() const {
    std::vector<QMenu*> out;
    for (const auto& m : top_)
        if (m)
            out.push_back(m.data());
    return out;
}

// Compares addresses without reading the items; an item that is not bound gives null.
QAction* MenuBinding::action_of(const tk::MenuItem& item) const {
    for (const Entry& e : entries_)
        if (e.item == &item)
            return e.action.data();
    return nullptr;
}

// The menus stay in place but disabled. The entries still hold item pointers, so the flag is what
// keeps clicks from using them.
void MenuBinding::detach() {
    detached_ = true;
    subs_.clear();
    for (auto& m : top_)
        if (m)
            m->setEnabled(false);
}

} // namespace objv::shell::qt
