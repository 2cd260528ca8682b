// Places the children of a container the way the screens' toolkit does: controls aligned to the
// top, bottom, left or right take a strip of the remaining area in that order, one aligned to the
// client takes what is left, and the others stand at their own bounds, moved or stretched by
// `grown` (how much larger the container is shown than its bounds) on the sides they are
// anchored to.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

namespace objv::shell::qt {

class ControlView;

void arrange_children(const std::vector<ControlView*>& children, QRect client,
                      QSize grown = QSize(0, 0));

} // namespace objv::shell::qt
