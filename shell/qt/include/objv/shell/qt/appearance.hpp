// The colours that carry meaning on the screens, and the fonts of bold captions.
#pragma once

#include "objv/toolkit/control.hpp"

#include <QColor>
#include <QString>

class QWidget;

namespace objv::shell::qt {

// The colour of a model colour; invalid for Default (the style's own).
QColor qcolor(tk::Color c);
// Paints the widget's input area (Base) in the colour, in every state.
void set_background(QWidget& w, tk::Color c);
// The text colour of an input (Text), in every state but disabled.
void set_text_colour(QWidget& w, tk::Color c);
// The application font, bold or not, set explicitly so that children do not inherit it.
void set_bold(QWidget& w, bool bold);
// A caption with its accelerator marks removed ("&Filial" → "Filial", "&&" → "&").
QString plain_caption(const std::string& caption);

} // namespace objv::shell::qt
