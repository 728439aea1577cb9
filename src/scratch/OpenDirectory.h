// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/OwnedFd.h"

namespace vantrel {

/// Opens the directory `name` in the open directory `dirFd` (AT_FDCWD for a
/// path), to list it and to act below it through the descriptor. A symbolic
/// link at the name is refused, never entered. Holds no descriptor when the
/// open fails; errno then says why.
OwnedFd OpenDirectoryAt(int dirFd, const char* name);

} // namespace vantrel
