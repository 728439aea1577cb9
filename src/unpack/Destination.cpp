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

/// Target, relative folder part and name, once the folder path and the name have passed.
std::optional<std::string> Build(std::string_view targetDir, std::string_view folderPath,
                                 std::size_t prefixLength, std::string_view name, const CodePage& codePage)
{
    if (!Passes(folderPath, codePage) || !Passes(name, codePage))
        return std::nullopt;
    // The folder path ends with a separator, so the name's characters start
    // afresh after it, as they do in the stored name.
    std::string below(folderPath.substr(std::min(prefixLength, folderPath.size())));
    below.append(name);
    return TargetWithSeparator(targetDir) + OnDisk(below, codePage);
}

} // namespace

std::optional<std::string> DestinationFor(std::string_view targetDir, std::string_view folderPath,
                                          std::size_t prefixLength, std::string_view name,
                                          const CodePage& codePage)
{
    return Build(targetDir, folderPath, prefixLength, name, codePage);
}

std::optional<std::string> DestinationDirFor(std::string_view targetDir, std::string_view folderPath,
                                             std::size_t prefixLength, const CodePage& codePage)
{
    return Build(targetDir, folderPath, prefixLength, {}, codePage);
}

} // namespace vantrel
