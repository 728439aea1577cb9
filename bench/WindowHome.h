// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include <QModelIndex>

class QAbstractItemModel;

namespace vantrel::bench {

using Clock = std::chrono::steady_clock;

long long MicrosecondsSince(Clock::time_point start);

/// Says on stderr, after the program's name, why the run is not measured;
/// returns the status the window programs then end with.
int Fail(const std::string& message);

/// Once a QApplication exists: the viewer's application object with its main
/// frame, started as main() starts it, staying when its last window closes.
/// False when it did not start.
bool StartViewer();

/// Makes the viewer keep its settings, desktop registration and scratch folder
/// below `home` (HOME and the XDG directories there, offscreen). The scratch
/// root is fixed when the application object is constructed, so this must
/// happen before the process starts: returns true when the process already
/// lives below `home`, else sets the environment and runs this program again
/// with the same arguments `argv` there, and returns false only when that fails.
bool LiveBelow(const std::filesystem::path& home, char** argv);

/// The folder tree's item of `folderPath` (set000\part000\; names of plain
/// ASCII, as the benchmark archives have them), found as a person finds it:
/// name by name, down from the archive's own item. Invalid when there is none.
QModelIndex TreeItemOf(const QAbstractItemModel& tree, const std::string& folderPath);

} // namespace vantrel::bench
