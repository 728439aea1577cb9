// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/FileIdentity.h"
#include "base/OwnedFd.h"

namespace vantrel {

/// One thing found on disk that the pack stores: a file, or a folder that
/// holds nothing to store, which is stored as a folder entry so that it comes
/// back when the archive is unpacked.
struct DiskItem {
    std::size_t operand = 0; ///< the PATH it was found below (PackTree::operands)
    std::string below;       ///< its path below that PATH's folder, '/' between pieces; "" for a PATH that is a file
    std::string path;        ///< its path below the folder the names are taken from; what its stored name comes from
    bool folder = false;     ///< an empty folder
    std::int64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

/// Something below a PATH that is not packed, with the reason.
struct SkippedItem {
    enum class Reason {
        Link,       ///< a symbolic link below a PATH: never followed
        Special,    ///< a socket, a FIFO or a device
        TheArchive, ///< the archive being written, or the file it replaces
    };
    Reason reason;
    std::string shown; ///< as messages name it
};

/// A PATH operand as the walk opened it.
struct PackOperand {
    std::vector<std::string> pieces; ///< below the folder the names are taken from
    OwnedFd folder;                  ///< the folder a PATH names (followed if a link); none for a file
};

/// What the walk of the PATHs found, in the order the pack stores it when no
/// archive gives another: depth first from each PATH in the order given, a
/// folder's files in byte order of their names, then its subfolders in byte
/// order. A file reached twice (PATHs that overlap) is there once.
struct PackTree {
    std::vector<PackOperand> operands;
    std::vector<DiskItem> items;
    std::vector<SkippedItem> skipped;
    std::unordered_set<std::string> folders; ///< the path of every folder walked, "" for the top
    std::string shownPrefix;                 ///< what messages put before a path ("DIR/" for -C DIR)
};

/// Walks the PATHs, each given by its pieces below the folder `rootFd`, whose
/// paths messages begin with `shownPrefix`. A PATH that is a link is followed
/// (the user named it); below a PATH a symbolic link is never followed and is
/// skipped, as are sockets, FIFOs and devices, and the files of `notToPack`
/// (by device and inode). Throws a FileError for a PATH that cannot be found
/// or a folder that cannot be read, and PackUsageError for a PATH that is
/// one of `notToPack`.
PackTree WalkOperands(int rootFd, const std::string& shownPrefix,
                      const std::vector<std::vector<std::string>>& operands,
                      const std::vector<FileIdentity>& notToPack);

/// Opens the folder `below` ('/'-separated pieces, "" for `from` itself) below
/// `from` for reading, never through a link on the way. Throws a FileError
/// named `shown`.
OwnedFd OpenFolderBelow(int from, const std::string& below, const std::string& shown);

} // namespace vantrel
