#include "unpack/Destination.h"

#include <algorithm>

#include "base/MultiByte.h"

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

/// The part of `folderPath` below the unpacked folder, as a UTF-8 path with '/'.
std::string RelativeDir(std::string_view folderPath, std::size_t prefixLength, const CodePage& codePage)
{
    const std::string_view relative = folderPath.substr(std::min(prefixLength, folderPath.size()));
    return codePage.ToUtf8(BackslashesToSlashes(relative, codePage));
}

/// The check once more on what reaches the file system: a byte that does not
/// decode becomes U+FFFD, so a lead byte could have hidden a following '/' from
/// the check on the stored bytes ("\x81/.." is one piece in CP932, two after decoding).
bool DecodedHasParentPiece(std::string_view utf8)
{
    static const CodePage kSingleByte = CodePage::Auto();
    return HasParentPiece(utf8, kSingleByte);
}

/// Target, relative folder part and name, once both checks have passed.
std::optional<std::string> Build(std::string_view targetDir, std::string_view folderPath,
                                 std::size_t prefixLength, std::string_view name, const CodePage& codePage)
{
    if (HasParentPiece(folderPath, codePage) || HasParentPiece(name, codePage))
        return std::nullopt;
    const std::string below = RelativeDir(folderPath, prefixLength, codePage) + codePage.ToUtf8(name);
    if (DecodedHasParentPiece(below))
        return std::nullopt;
    return TargetWithSeparator(targetDir) + below;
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
