// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vantrel {

// Command and string numbers the framework itself acts on. A command's prompt
// is the string with the same number.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_MRU_FIRST = 57616;
inline constexpr int ID_FILE_MRU_LAST = 57631;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

inline constexpr int IDS_APP_NAME = 57344;     ///< the application's name, caption of its message boxes
inline constexpr int IDS_IDLE_MESSAGE = 57345; ///< the status bar's text while nothing is highlighted

} // namespace vantrel
