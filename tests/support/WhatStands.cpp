// SPDX-License-Identifier: GPL-3.0-or-later
#include "WhatStands.h"

#include "TestFiles.h"

namespace vantrel::test {

namespace fs = std::filesystem;

// Flattens a directory tree into a map of strings, so that a test can compare two states of a disk
// with one equality. Each entry is judged by its own status, and only a regular file has its bytes
// read.
std::string PlainFile(const std::string& bytes) { return "file:" + bytes; }

Standing WhatStands(const fs::path& dir)
{
    Standing standing;
    // Without this check the iterator's constructor would throw for a missing directory.
    if (!fs::exists(fs::symlink_status(dir)))
        return standing;
    // The iterator follows no link; a FIFO is never opened, so it cannot block.
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        // Worked out from the path text alone: /t/d/a.txt below /t becomes d/a.txt.
        const std::string relative = it->path().lexically_relative(dir).string();
        const fs::file_status status = it->symlink_status();
        switch (status.type()) {
        case fs::file_type::directory:
            standing[relative + "/"] = "";
            break;
        case fs::file_type::symlink:
            standing[relative] = "link:" + fs::read_symlink(it->path()).string();
            break;
        case fs::file_type::regular: {
            // A file holding abc gives "file:abc"; a second hard link, even one outside `dir`,
            // makes it "file(2 links):abc".
            const std::uintmax_t links = fs::hard_link_count(it->path());
            standing[relative] = (links == 1 ? std::string("file:")
                                             : "file(" + std::to_string(links) + " links):") +
                                 ReadBytes(it->path());
            break;
        }
        case fs::file_type::fifo:
            standing[relative] = "fifo";
            break;
        case fs::file_type::socket:
            standing[relative] = "socket";
            break;
        default:
            standing[relative] = "device";
            break;
        }
    }
    return standing;
}

} // namespace vantrel::test
