// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;
class QWidget;

namespace vantrel {

/// Makes `window` no larger than the part of its screen that windows may take
/// (the available geometry, less the window manager's frame) and moves it
/// wholly inside. A layout's minimum size is kept; a message box whose text
/// would make it taller than the screen shows the text in a scrolled area, so
/// that its buttons can always be reached.
void FitToScreen(QWidget& window);

/// From now on every dialog of the program is fitted so whenever it is shown
/// or grows: with a large font or a scale factor of 2 on a small screen
/// (1280x800 is 640x400 to the widgets), a dialog sized for an ordinary
/// screen would hold its buttons below the screen's edge. Installs one event
/// filter on `app`; calling it again changes nothing.
void KeepDialogsOnScreen(QCoreApplication& app);

} // namespace vantrel
