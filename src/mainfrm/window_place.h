#pragma once

// Where the main window opens: the place and size it had last (kept in the
// options file), else centred, and in any case whole on one screen, title
// bar and all, whatever the screen's size and scale.

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

namespace lw {

// WindowOnScreen: the client rectangle (top left and size, in the screens'
// device-independent pixels) for a window that wants client rectangle wanted
// (an invalid one: no place known, the natural size centred on the first
// screen), at least minimum large, framed by frame (the title bar and
// borders around the client area; empty before a window manager frames the
// window). The screens are available areas; wanted's centre picks the screen
// (the nearest one when it lies on none). The result lies with its frame
// inside that screen: the size is first cut to the screen (below minimum if
// the screen is smaller: the window then scrolls), then the place moved as
// little as it must. Pure.
QRect WindowOnScreen(const QList<QRect>& screens, const QRect& wanted, const QSize& natural, const QSize& minimum,
                     const QMargins& frame);

}  // namespace lw
