// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

struct stat;

namespace vantrel {

/// Which file, and in which state: what a loaded catalog's positions belong to.
/// Two identities are equal only for the same file (device and inode) with the same
/// size and modification time, so a file replaced or rewritten under the same name
/// compares unequal.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// The identity that a stat call gave.
FileIdentity IdentityOfStat(const struct stat& st);

} // namespace vantrel
