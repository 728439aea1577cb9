#include "unpack/Destination.h"

#include <algorithm>

#include "encodings/MultiByte.h"

namespace vantrel {

namespace {

/// The target with exactly one '/' after it; "" stands for the current directory.
std::string TargetWithSeparator(std::string_view targetDir)
{
    std::string out = targetDir.empty() ? std::string(".") : std::string(targetDir);
    if (out.back() != '/')
        out.push_back('/');
    return out;
}

/// The check on a piece of a stored path. Its bytes must not be "..", and what
/// they decode to must still be the one piece that the bytes showed: a decoder
/// can make a '/' or a NUL of bytes that hold none ("+AC8-" is a '/' in UTF-7).
/// The programs offer only pages in which that cannot happen; the check holds
/// whatever page reaches it.
bool PassesPiece(std::string_view piece, const CodePage& codePage)
{
    if (piece == "..")
        return false;
    if (codePage.IsOffered() && IsPrintableAscii(piece))
        return true;
    const std::string shown = codePage.ToUtf8(piece);
    return shown.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos && shown != "..";
}

bool Passes(std::string_view storedPath, const CodePage& codePage)
{
    for (std::string_view piece : SplitPathPieces(storedPath, codePage))
        if (!PassesPiece(piece, codePage))
            return false;
    return true;
}

/// A path that has passed the check, piece by piece as file names. A "." folder
/// piece keeps the meaning the file system gives it, the folder itself, so that
/// art\.\y.txt and art\y.txt are one file, which the unpack then reports as two
/// names for it; only a file name "." has no such meaning and is written "%2E".
std::string OnDisk(std::string_view storedPath, const CodePage& codePage)
{
    const auto pieces = SplitPathPieces(storedPath, codePage);
    std::string out;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (k > 0)
            out.push_back('/');
        const bool folderPiece = k + 1 < pieces.size();
        out += folderPiece && pieces[k] == "." ? std::string(".") : codePage.ToFileName(pieces[k]);
    }
    return out;
}

} // namespace

Landing DestinationFor(std::string_view targetDir, const StoredEntry& entry, const CodePage& codePage)
{
    Landing landing;
    landing.shown = codePage.ToUtf8(entry.Stored());
    const std::string_view name = entry.Name();
    if (!Passes(entry.folderPath, codePage) || !Passes(name, codePage))
        return landing;
    // The folder path ends with a separator, so the name's characters start
    // afresh after it, as they do in the stored name.
    std::string below(entry.folderPath.substr(std::min(entry.folderFrom, entry.folderPath.size())));
    below.append(name);
    landing.destination = TargetWithSeparator(targetDir) + OnDisk(below, codePage);
    return landing;
}

} // namespace vantrel
