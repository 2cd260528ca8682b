/*
 * Translates between the toolkit's shortcut codes, which are a virtual key code combined with
 * modifier bits, and Qt's keys. key_sequence() goes from a code to Qt and shortcut_code() from a
 * pressed key to a code; both search named_keys, so an entry there works both ways. Zero stands
 * for no shortcut.
 */
#include "objv/shell/qt/key_codes.hpp"

#include "objv/toolkit/menu.hpp"

#include <QKeyEvent>

#include <array>
#include <utility>

namespace objv::shell::qt {

namespace {

// Virtual key codes that are not their own character.
constexpr std::array<std::pair<int, Qt::Key>, 19> named_keys = {{
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},    {0x0D, Qt::Key_Return},
    {0x1B, Qt::Key_Escape},    {0x20, Qt::Key_Space},  {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},  {0x23, Qt::Key_End},    {0x24, Qt::Key_Home},
    {0x25, Qt::Key_Left},      {0x26, Qt::Key_Up},     {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert}, {0x2E, Qt::Key_Delete},
    {0x6B, Qt::Key_Plus},      {0x6D, Qt::Key_Minus},  {0xBB, Qt::Key_Equal},
    {0xBC, Qt::Key_Comma},
}};

// Clearing these bits from a code leaves the bare key.
constexpr int kModifierMask = tk::kShift | tk::kCtrl | tk::kAlt;

int qt_key_of(int vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk; // Qt::Key_A.. and Qt::Key_0.. are the same codes
    if (vk >= 0x70 && vk <= 0x7B)
        return Qt::Key_F1 + (vk - 0x70);
    for (auto [code, key] : named_keys)
        if (code == vk)
            return key;
    return 0;
}

int vk_of(int qt_key) {
    if ((qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) ||
        (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9))
        return qt_key;
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12)
        return 0x70 + (qt_key - Qt::Key_F1);
    // Both Enter keys share one code, which qt_key_of() turns back into Return only.
    if (qt_key == Qt::Key_Enter)
        return 0x0D;
    for (auto [code, key] : named_keys)
        if (key == qt_key)
            return code;
    return 0;
}

} // namespace

QKeySequence key_sequence(int code) {
    if (code <= 0)
        return {};
    const int key = qt_key_of(code & ~kModifierMask);
    // A key that is not known gives an empty sequence, whatever modifiers come with it.
    if (!key)
        return {};
    int mods = 0;
    if (code & tk::kShift)
        mods |= Qt::SHIFT;
    if (code & tk::kCtrl)
        mods |= Qt::CTRL;
    if (code & tk::kAlt)
        mods |= Qt::ALT;
    return QKeySequence(key | mods);
}

int shortcut_code(int qt_key, Qt::KeyboardModifiers modifiers) {
    const int vk = vk_of(qt_key);
    // Modifiers alone make no code. Ctrl+F5 gives 0x74 with kCtrl set.
    if (!vk)
        return 0;
    int code = vk;
    if (modifiers & Qt::ShiftModifier)
        code |= tk::kShift;
    if (modifiers & Qt::ControlModifier)
        code |= tk::kCtrl;
    if (modifiers & Qt::AltModifier)
        code |= tk::kAlt;
    return code;
}

int shortcut_code(const QKeyEvent& event) {
    return shortcut_code(event.key(), event.modifiers());
}

} // namespace objv::shell::qt
