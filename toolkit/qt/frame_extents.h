#pragma once

#include <QMargins>
#include <optional>

class QWidget;

namespace orindel::qt {

// The frame the window manager will put around `window`, a top-level window not yet shown: the
// title bar and the borders, asked for before anything is mapped so that the window can be placed
// by its outer size at once, with no jump when it appears. None on a display without a window
// manager; nothing when it cannot be known (no X11 display, a window manager that does not answer).
std::optional<QMargins> FrameExtentsBeforeShowing(QWidget* window);

}  // namespace orindel::qt
