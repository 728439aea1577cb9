// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/Destination.h"

#include <algorithm>
#include <vector>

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

bool Passes(const std::vector<std::string_view>& pieces, const CodePage& codePage)
{
    for (std::string_view piece : pieces)
        if (!PassesPiece(piece, codePage))
            return false;
    return true;
}

/// A path that has passed the check, piece by piece as file names. A "." folder
/// piece keeps the meaning the file system gives it, the folder itself, so that
/// art\.\y.txt and art\y.txt are one file, which the unpack then reports as two
/// names for it; only a file name "." has no such meaning and is written "%2E".
std::string OnDisk(const std::vector<std::string_view>& pieces, const CodePage& codePage)
{
    std::string out;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (k > 0)
            out.push_back('/');
        const bool folderPiece = k + 1 < pieces.size();
        out += folderPiece && pieces[k] == "." ? std::string(".") : codePage.ToFileName(pieces[k]);
    }
    return out;
}

/// The pieces of the part of the folder path from `from` on followed by the
/// name, as cutting them together would give them. Where the folder path ends
/// with a separator and `from` begins one of its pieces (as an unpack gives
/// them), those are the pieces already cut; otherwise they are cut again.
std::vector<std::string_view> PiecesBelow(std::string_view folderPath,
                                          const std::vector<std::string_view>& folderPieces, std::size_t from,
                                          std::string_view name, const std::vector<std::string_view>& namePieces,
                                          const CodePage& codePage, std::string& joined)
{
    std::vector<std::string_view> below;
    if (from >= folderPath.size()) {
        below = namePieces;
        return below;
    }
    if (folderPieces.back().empty()) {
        for (std::size_t k = 0; k + 1 < folderPieces.size(); ++k) {
            const auto at = static_cast<std::size_t>(folderPieces[k].data() - folderPath.data());
            if (at < from)
                continue;
            if (below.empty() && at != from)
                break;
            below.push_back(folderPieces[k]);
        }
        if (!below.empty()) {
            below.insert(below.end(), namePieces.begin(), namePieces.end());
            return below;
        }
    }
    joined = std::string(folderPath.substr(from)).append(name);
    return SplitPathPieces(joined, codePage);
}

} // namespace

Landing DestinationFor(std::string_view targetDir, const StoredEntry& entry, const CodePage& codePage)
{
    Landing landing;
    landing.shown = codePage.ToUtf8(entry.Stored());
    const std::string_view name = entry.Name();
    const std::vector<std::string_view> folderPieces = SplitPathPieces(entry.folderPath, codePage);
    const std::vector<std::string_view> namePieces = SplitPathPieces(name, codePage);
    if (!Passes(folderPieces, codePage) || !Passes(namePieces, codePage))
        return landing;
    // The folder path ends with a separator, so the name's characters start
    // afresh after it, as they do in the stored name.
    std::string joined;
    const std::vector<std::string_view> below =
        PiecesBelow(entry.folderPath, folderPieces, entry.folderFrom, name, namePieces, codePage, joined);
    landing.destination = TargetWithSeparator(targetDir) + OnDisk(below, codePage);
    return landing;
}

} // namespace vantrel
