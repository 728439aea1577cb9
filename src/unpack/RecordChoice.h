// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

/// Which records of a catalog an unpack takes, and where each of them lands:
/// the window's folder (FolderRecords) or what unsnarv's command line chose
/// (MemberSelection).
class RecordChoice {
public:
    virtual ~RecordChoice() = default;

    /// Nothing when the record of strName `name`, whose folder path is
    /// `folderPath` (null for a record without a folder), is not taken. Otherwise how many bytes at the
    /// start of its folder path its destination leaves out (0: it lands under
    /// its whole folder path); a place at which a folder name begins.
    virtual std::optional<std::size_t> Landing(std::string_view name, const std::string* folderPath) = 0;
};

} // namespace vantrel
