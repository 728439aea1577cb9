#include "unpack/SkippedEntry.h"

namespace vantrel {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

} // namespace

std::string DescribeSkip(const SkippedEntry& skipped)
{
    const std::string entry = Quoted(skipped.entry) + ": ";
    switch (skipped.reason) {
    case SkipReason::LeavesTarget:
        return entry + "its path leads outside the target directory";
    case SkipReason::IsTheArchive:
        return entry + "its destination " + Quoted(skipped.destination) + " is the archive being read";
    case SkipReason::SameDestination:
        return entry + Quoted(skipped.other) + " was written to " + Quoted(skipped.destination) + " already";
    }
    return entry + "skipped";
}

} // namespace vantrel
