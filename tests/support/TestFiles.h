// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace vantrel::test {

/// The private directory of this test process (set up before the first test runs).
const std::filesystem::path& TestHome();

/// A fresh, empty directory below TestHome(), removed again with the object.
class TestDir {
public:
    TestDir();
    ~TestDir();
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    /// Path() / name, as a string.
    std::string operator/(std::string_view name) const;

private:
    std::filesystem::path m_path;
};

void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);

/// The mode of what stands at `path` itself (a link is not followed); a
/// failure of the test when nothing does.
mode_t ModeOf(const std::filesystem::path& path);

/// Every file below `dir` as "relative/path" (sorted), directories with a trailing '/'.
std::vector<std::string> ListTree(const std::filesystem::path& dir);

} // namespace vantrel::test
