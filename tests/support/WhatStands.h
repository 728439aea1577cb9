// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace vantrel::test {

/// Every entry below a directory, by its relative path ('/'-separated, a
/// directory with a trailing '/'), with what stands there: "" for a directory,
/// "file:<bytes>" ("file(2 links):<bytes>" for a file of several names),
/// "link:<target>", "fifo", "socket", "device". Never follows a link and never
/// opens anything but a plain file. Empty when `dir` does not exist.
using Standing = std::map<std::string, std::string>;
Standing WhatStands(const std::filesystem::path& dir);

/// The description WhatStands gives a plain file of one name.
std::string PlainFile(const std::string& bytes);

} // namespace vantrel::test
