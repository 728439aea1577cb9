// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary stored names and folders through the splitting and destination
// rules in every page the fuzzers cover: a destination, when there is one, never
// leaves the chosen directory, and two stored names that the file system would
// take for different paths never get one destination (names that it takes for
// one path are the unpack's to report).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzPages.h"
#include "catalog/StoredName.h"
#include "encodings/MultiByte.h"
#include "unpack/Destination.h"
#include "unpack/FolderSelection.h"

namespace {

using namespace vantrel;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool StaysBelow(const std::string& destination, const std::string& target)
{
    namespace fs = std::filesystem;
    const fs::path normal = fs::path(destination).lexically_normal();
    const fs::path relative = normal.lexically_relative(fs::path(target).lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

/// The pieces of a stored path that name something on disk: empty ones go, as
/// "a//b" is "a/b" to the file system, and so do "." folders, the folder itself
/// ("a/./b" is "a/b"); a file name "." is written as a name of its own.
std::vector<std::string_view> NamedPieces(std::string_view stored, const CodePage& page)
{
    const std::vector<std::string_view> pieces = SplitPathPieces(stored, page);
    std::vector<std::string_view> named;
    for (std::size_t k = 0; k < pieces.size(); ++k)
        if (!pieces[k].empty() && !(pieces[k] == "." && k + 1 < pieces.size()))
            named.push_back(pieces[k]);
    return named;
}

/// Two stored paths with one destination must be the same pieces; under auto a
/// piece read as UTF-8 and one read as CP1252 may read alike.
void CheckApart(std::string_view a, std::string_view b, const CodePage& page)
{
    const std::vector<std::string_view> piecesA = NamedPieces(a, page);
    const std::vector<std::string_view> piecesB = NamedPieces(b, page);
    Check(piecesA.size() == piecesB.size());
    for (std::size_t i = 0; i < piecesA.size(); ++i)
        if (piecesA[i] != piecesB[i])
            Check(page.IsAuto() && IsValidUtf8(piecesA[i]) != IsValidUtf8(piecesB[i]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const CodePage& page = fuzz::PickPage(data[0]);
    // The rest is a stored name, 0xFF, a right-clicked folder, 0xFF, another stored name.
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = rest.find('\xFF');
    const std::string_view stored = rest.substr(0, cut);
    std::string_view context = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    const std::size_t secondCut = context.find('\xFF');
    const std::string_view other = secondCut == std::string_view::npos ? std::string_view{} : context.substr(secondCut + 1);
    context = context.substr(0, secondCut);

    const StoredNameParts parts = SplitStoredName(stored, page);
    if (parts.folder)
        Check(std::string(*parts.folder) + std::string(parts.name) == stored);
    else
        Check(parts.name == stored && !stored.empty() && stored[0] == '\\');

    const std::string target = "/target/dir";
    const std::string_view folder = parts.folder.value_or("");
    const std::size_t prefix = PrefixLength(context, page);
    Check(prefix <= context.size());
    if (IsInFolder(folder, context))
        Check(folder.substr(0, context.size()) == context);

    for (std::size_t cutAt : {std::size_t{0}, prefix}) {
        if (const auto destination = DestinationFor(target, {folder, parts.name, 0, cutAt}, page).destination) {
            Check(StaysBelow(*destination, target));
            Check(IsValidUtf8(*destination) && destination->find('\0') == std::string::npos);
        }
        if (const auto directory = DestinationFor(target, {folder, "", 0, cutAt}, page).destination)
            Check(StaysBelow(*directory + "x", target));
    }

    // The whole stored paths of both names, below the target.
    const StoredNameParts otherParts = SplitStoredName(other, page);
    const auto first = DestinationFor(target, {folder, parts.name}, page).destination;
    const auto second = DestinationFor(target, {otherParts.folder.value_or(""), otherParts.name}, page).destination;
    if (first && second &&
        std::filesystem::path(*first).lexically_normal() == std::filesystem::path(*second).lexically_normal())
        CheckApart(stored, other, page);
    return 0;
}
