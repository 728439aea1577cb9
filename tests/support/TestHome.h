// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <gtest/gtest.h>

namespace vantrel::test {

/// Makes a private directory below $VANTREL_TEST_ROOT and points HOME, TMPDIR and
/// the XDG directories into it. Called by the test mains before any test runs.
void SetUpPrivateHome();
/// Removes it again after the last test.
void RemovePrivateHome();

/// The main of a test that brings its own display server: the private home
/// around the tests, run with the environment that `make` returns (given the
/// command line GoogleTest leaves), which starts only when tests run, not
/// when CTest lists them.
int RunTestsWith(int argc, char** argv, const std::function<testing::Environment*(int& argc, char** argv)>& make);

} // namespace vantrel::test

#include <filesystem>

namespace vantrel::test {
/// Removes a directory tree, however deep.
void RemoveTree(const std::filesystem::path& path);
/// Where TestHome() points; set by SetUpPrivateHome.
void SetTestHome(const std::filesystem::path& home);
} // namespace vantrel::test
