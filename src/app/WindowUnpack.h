// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "catalog/Catalog.h"
#include "unpack/RecordChoice.h"

namespace vantrel {

// The window's unpack, for the file managers' actions, which run it without a
// main window: the same picker, progress window, prompts and reports as the
// window's unpack commands (UnsnarvCommands.cpp).

/// The window's folder picker for an unpack's target: the folder chosen, or
/// nothing when the user cancelled or chose no folder (after saying so).
std::optional<std::string> ChooseUnsnarvTarget();

/// Unpacks the records of `catalog` (read from `archivePath`) that `choice`
/// takes below `target`, as the window's commands do. Errors travel on.
void UnsnarvRecordsTo(const std::string& archivePath, const Catalog& catalog, RecordChoice& choice,
                      const std::string& target);

} // namespace vantrel
