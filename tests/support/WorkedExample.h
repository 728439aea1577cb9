// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "ArchiveBuilder.h"

namespace vantrel::test {

/// The worked example of the format: a.txt (3 bytes) at the top, b.txt (2 bytes) in d.
inline std::string WorkedExample() { return BuildArchive({{"a.txt", "abc"}, {"d\\b.txt", "de"}}); }

/// What `unsnarv -l` prints of the worked example below its "Archive:" line.
inline const std::string kWorkedExampleTable = "Entries: 2, data start: 34\n"
                                               "Code page: UTF-8 (automatic)\n"
                                               "\n"
                                               "    Number     Position         Size  Stored path\n"
                                               "----------  -----------  -----------  -----------\n"
                                               "         0            0            3  a.txt\n"
                                               "         1            3            2  d\\b.txt\n"
                                               "----------  -----------  -----------  -----------\n"
                                               "                                   5  2 files\n";

} // namespace vantrel::test
