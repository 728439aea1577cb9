// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vantrel::test {

/// Makes a private directory below $VANTREL_TEST_ROOT and points HOME, TMPDIR and
/// the XDG directories into it. Called by the test mains before any test runs.
void SetUpPrivateHome();
/// Removes it again after the last test.
void RemovePrivateHome();

} // namespace vantrel::test

#include <filesystem>

namespace vantrel::test {
/// Removes a directory tree, however deep.
void RemoveTree(const std::filesystem::path& path);
/// Where TestHome() points; set by SetUpPrivateHome.
void SetTestHome(const std::filesystem::path& home);
} // namespace vantrel::test
