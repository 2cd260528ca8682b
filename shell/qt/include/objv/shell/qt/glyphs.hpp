// The pictures of tool buttons and navigator buttons, drawn with QPainter: each picture in its
// colours for the normal state and in grey for the disabled state.
#pragma once

#include <QIcon>

#include <string_view>

namespace objv::shell::qt {

// The picture of a resource name ("sbtIncluir", "nav-first", "lookup", ...). A name the
// catalogue does not hold gives a picture of `fallback_letter` in a frame.
QIcon glyph_icon(std::string_view name, QChar fallback_letter = QChar());
// Whether the catalogue holds a picture of that name.
bool has_glyph(std::string_view name);

} // namespace objv::shell::qt
