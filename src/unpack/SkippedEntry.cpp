// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/SkippedEntry.h"

namespace vantrel {

namespace {

// Quotes inside the text are not escaped, so the result is for reading, not for parsing back.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

} // namespace

std::string DescribeSkip(const SkippedEntry& skipped)
{
    // Begins the sentence for every reason except NoFileName, which builds its own without the
    // colon.
    const std::string entry = Quoted(skipped.entry) + ": ";
    switch (skipped.reason) {
    case SkipReason::LeavesTarget:
        return entry + "its path leads outside the target directory";
    case SkipReason::IsTheArchive:
        return entry + "its destination " + Quoted(skipped.destination) + " is the archive being read";
    case SkipReason::SameDestination:
        return entry + Quoted(skipped.other) + " was written to " + Quoted(skipped.destination) + " already";
    case SkipReason::LinkOnTheWay:
        return entry + Quoted(skipped.destination) +
               " is a symbolic link; links inside the target are not followed";
    case SkipReason::NoFileName: {
        const std::string bytes = std::to_string(skipped.size) + (skipped.size == 1 ? " byte" : " bytes");
        // Index 0 is a real entry and prints as "entry 0, ..."; only a negative number drops the
        // index.
        if (skipped.number < 0)
            return Quoted(skipped.entry) + " holds " + bytes + " but has no file name";
        return "entry " + std::to_string(skipped.number) + ", " + Quoted(skipped.entry) + ", holds " + bytes +
               " but has no file name";
    }
    }
    // Reached only by a value outside the enumerators; with no default label, compilers can warn
    // when a new reason lacks its case.
    return entry + "skipped";
}

} // namespace vantrel
