// Shortcut codes of the menus and Qt key sequences, both ways.
#include "objv/shell/qt/key_codes.hpp"
#include "objv/toolkit/menu.hpp"

#include <gtest/gtest.h>

namespace objv::shell::qt {
namespace {

TEST(KeyCodes, ShortcutCodesAndKeySequencesMatchBothWays) {
    struct Case {
        int code;
        int qt_key;
        Qt::KeyboardModifiers mods;
        const char* text;
    };
    // A code is the key's value plus its modifier flags: 16468 is 16384 for Ctrl plus 84, the
    // letter T. Each row is checked from code to text and from key to code.
    const Case cases[] = {
        {16468, Qt::Key_T, Qt::ControlModifier, "Ctrl+T"},
        {tk::shortcut(tk::kCtrl | tk::kShift, 'P'), Qt::Key_P,
         Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+P"},
        {0x70, Qt::Key_F1, Qt::NoModifier, "F1"},
        {tk::kAlt + 0x73, Qt::Key_F4, Qt::AltModifier, "Alt+F4"},
        {tk::kCtrl + 0x2E, Qt::Key_Delete, Qt::ControlModifier, "Ctrl+Del"},
        {0x2D, Qt::Key_Insert, Qt::NoModifier, "Ins"},
        {tk::kCtrl + '5', Qt::Key_5, Qt::ControlModifier, "Ctrl+5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(key_sequence(c.code).toString(QKeySequence::PortableText).toStdString(), c.text);
        EXPECT_EQ(shortcut_code(c.qt_key, c.mods), c.code);
    }
    // Zero means no shortcut in both directions.
    EXPECT_TRUE(key_sequence(0).isEmpty());
    // The keypad's Enter is checked one way only; its code is 13.
    EXPECT_EQ(shortcut_code(Qt::Key_Enter, Qt::NoModifier), 0x0D);
    // A key without a code gives plain 0, even with Ctrl held, so the modifier flag never comes
    // back alone.
    EXPECT_EQ(shortcut_code(Qt::Key_Launch0, Qt::ControlModifier), 0);
}

} // namespace
} // namespace objv::shell::qt
