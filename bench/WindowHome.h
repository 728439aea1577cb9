// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

#include <QModelIndex>

class QAbstractItemModel;

namespace vantrel::bench {

/// Makes the viewer keep its settings, desktop registration and scratch folder
/// below `home` (HOME and the XDG directories there, offscreen). The scratch
/// root is fixed when the application object is constructed, so this must
/// happen before the process starts: returns true when the process already
/// lives below `home`, else sets the environment and returns false, and the
/// caller starts itself again (StartAgain).
bool LivesBelow(const std::filesystem::path& home);

/// The folder tree's item of `folderPath` (set000\part000\; names of plain
/// ASCII, as the benchmark archives have them), found as a person finds it:
/// name by name, down from the archive's own item. Invalid when there is none.
QModelIndex TreeItemOf(const QAbstractItemModel& tree, const std::string& folderPath);

/// Runs this program again with the same arguments and the environment that
/// LivesBelow set; returns only when that fails.
void StartAgain(char** argv);

} // namespace vantrel::bench
