// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Version.h"
#include "framework/CommandIds.h"

namespace vantrel {

// The program's own resource numbers; the framework's are in framework/CommandIds.h.
inline constexpr int IDR_MAINFRAME = 128; ///< the document string; menu, keys and icon of the frame
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int ID_UNSNARV_FILES = 153;  ///< "Unsnarv files to...", the file list's context command
inline constexpr int ID_UNSNARV_FOLDER = 154; ///< "Unsnarv folder to...", the folder tree's context command
inline constexpr int ID_OPEN_FILES = 155;     ///< a double-click or Enter on the file list: open the selected files
inline constexpr int ID_UNSNARV_ALL = 156;    ///< File, "Unsnarv all to...": every record of the archive
inline constexpr int ID_OPEN_WITH = 171;      ///< "Open With...", the file list's context command: open the selected files with a chosen application
/// View, "Find...": the field above the list that finds files in the whole archive
/// (the number of the standard Find command).
inline constexpr int ID_VIEW_FIND = 57860;

/// The version the about box shows: the project's major and minor numbers
/// (--version shows the whole of kVersion).
inline constexpr const char* kProgramVersion = kVersionMajorMinor;

} // namespace vantrel
