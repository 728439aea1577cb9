#pragma once

#include <QString>

#include "base/Version.h"
#include "framework/CommandIds.h"

namespace vantrel {

// The program's own resource numbers; the framework's are in framework/CommandIds.h.
inline constexpr int IDR_MAINFRAME = 128; ///< the document string; menu, keys and icon of the frame
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int ID_UNSNARV_FILES = 153;  ///< "Unsnarv files to...", the file list's context command
inline constexpr int ID_UNSNARV_FOLDER = 154; ///< "Unsnarv folder to...", the folder tree's context command

/// The version the about box shows: the project's major and minor numbers
/// (--version shows the whole of kVersion).
inline constexpr const char* kProgramVersion = kVersionMajorMinor;

/// The string table: the text of string `id`, empty when there is none. A
/// command's prompt is the string of the same number; its first line is what
/// the status bar shows.
QString LoadResourceString(int id);

/// The first line of string `id`.
QString ResourcePrompt(int id);

} // namespace vantrel
