// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "TestFiles.h"

namespace vantrel::test {

/// Descriptors this process has open right now.
std::size_t OpenDescriptorCount();

/// The number the next descriptor opened would get: with DescriptorLimit(
/// LowestFreeDescriptor() + n) exactly n more can be opened.
std::size_t LowestFreeDescriptor();

/// Creates each directory of `relativePaths` ("a/b/") below `base`, and each
/// file (a path without a trailing '/') with the content "x".
void MakeTree(const std::filesystem::path& base, const std::vector<std::string>& relativePaths);

/// Every path below `dir` (see ListTree) with its type, permissions and owner,
/// links not followed.
std::vector<std::string> Snapshot(const std::filesystem::path& dir);

/// Sets or unsets an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

/// Lowers the limit of open descriptors for the lifetime of the object.
class DescriptorLimit {
public:
    explicit DescriptorLimit(std::size_t limit);
    ~DescriptorLimit();
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    unsigned long long m_saved;
};

/// Sets the immutable attribute of a file or directory for the lifetime of the
/// object: nothing in it may then be created, removed or renamed, not even by
/// root. Where the file system or the process's rights refuse that, Holds() is
/// false and nothing changed.
class ScopedImmutable {
public:
    explicit ScopedImmutable(std::filesystem::path path);
    ~ScopedImmutable();
    ScopedImmutable(const ScopedImmutable&) = delete;
    ScopedImmutable& operator=(const ScopedImmutable&) = delete;

    bool Holds() const { return m_holds; }

private:
    std::filesystem::path m_path;
    bool m_holds = false;
};

/// A private directory (mode 0700) with the scratch root "Vantrel/" inside it,
/// not yet created. Every test must leave as many descriptors open as it found.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Creates the scratch root as the program does (mode 0700), holding `tree` (see MakeTree).
    void MakeRoot(const std::vector<std::string>& tree = {});

    /// The scratch root as the program passes it, with its trailing '/'.
    const std::string& Root() const { return m_root; }
    std::filesystem::path RootPath() const { return m_dir.Path() / "Vantrel"; }
    const std::filesystem::path& Dir() const { return m_dir.Path(); }

private:
    TestDir m_dir;
    std::string m_root;
    std::size_t m_descriptors = 0;
};

} // namespace vantrel::test
