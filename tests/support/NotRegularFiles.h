// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::test {

/// Something at a path that is not a regular file, which an open of an archive must refuse.
struct NotRegularFile {
    std::string label;
    std::string path;
    std::string reason;  ///< what the refusal's message must say about it
    bool isFifo = false; ///< a FIFO: a plain open of it would wait for a writer
};

/// Makes below `dir` a directory, a FIFO without a writer, a symbolic link to that
/// FIFO and a socket, and adds the character device /dev/null: one of each kind.
std::vector<NotRegularFile> MakeNotRegularFiles(const std::filesystem::path& dir);

} // namespace vantrel::test
