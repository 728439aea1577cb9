// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace vantrel::test {

/// Runs `body` in a forked child (for limits that must not reach this process)
/// and returns its result; 2 when it threw, -1 when it did not exit normally.
int ExitStatusOfChild(const std::function<int()>& body);

} // namespace vantrel::test
