// Shortcut key codes of the headless menus (the key's virtual code plus modifier bits, Ctrl+T is
// 0x4000 + 'T' = 16468) and their Qt key sequences, both ways.
#pragma once

#include <QKeySequence>

class QKeyEvent;

namespace objv::shell::qt {

// The Qt sequence of a shortcut code; empty for 0 or a key without a Qt counterpart.
QKeySequence key_sequence(int code);
// The shortcut code of a Qt key press with its modifiers; 0 when the key has no code.
int shortcut_code(int qt_key, Qt::KeyboardModifiers modifiers);
int shortcut_code(const QKeyEvent& event);

} // namespace objv::shell::qt
