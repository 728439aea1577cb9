// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/FormatLimitError.h"

#include "base/DigitGroups.h"

namespace vantrel {

namespace {

// Picks the wording for too many or too few bytes, with a singular for one: entry 3, declared 1,
// more false gives "the data of entry 3 ends before the 1 byte its entry declares".
std::string DataMessage(std::int32_t entry, std::int64_t declared, bool more)
{
    return "the data of entry " + std::to_string(entry) + (more ? " holds more than " : " ends before ") +
           "the " + WithDigitGroups(declared) + (declared == 1 ? " byte" : " bytes") + " its entry declares";
}

} // namespace

EntryDataError::EntryDataError(std::int32_t entry, std::int64_t declared, bool more)
    : std::runtime_error(DataMessage(entry, declared, more))
{
}

} // namespace vantrel
