// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "encodings/CodePage.h"
#include "framework/CommandLineInfo.h"

namespace vantrel {

/// The file managers' two actions on an archive, run without a main window
/// (vantrel-explorer --unsnarv-here / --unsnarv-to ARCHIVE):
/// - UnsnarvHere unpacks it beside itself into a new folder named after it
///   ("Game Data.snarv" gives "Game Data/", "Game Data (2)/" when that name is
///   taken). When every entry lies in one top folder, that folder is the new
///   folder, under its own name, so that no "Data/Data/" comes of it. It never
///   writes into the archive's folder itself. Where that folder cannot be
///   written, it offers UnsnarvTo instead.
/// - UnsnarvTo asks for the target with the folder picker first.
/// Both show the window's progress window (with Cancel), prompts and reports,
/// and the standard error box for an error. `codePage` is the page the names
/// are read in (Automatic: the one chosen for them). Returns the exit status:
/// 0, or 2 after an error.
int RunFileManagerAction(CommandLineInfo::FileAction action, const std::string& archive, const CodePage& codePage);

/// The name of the folder that UnsnarvHere makes for an archive of this file
/// name, before a number is added: the name without its ".snarv" (in any
/// letter case), or the whole name when that would leave nothing.
std::string FolderNameFor(const std::string& archiveFileName);

} // namespace vantrel
