// Arbitrary stored names and folders through the splitting and destination
// rules: a destination, when there is one, never leaves the chosen directory.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "catalog/StoredName.h"
#include "unpack/Destination.h"
#include "unpack/FolderSelection.h"

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantrel;
    if (size < 2)
        return 0;
    static const CodePage pages[] = {CodePage::Auto(), CodePage::FromName("UTF-8"), CodePage::FromName("CP932"),
                                     CodePage::FromName("CP936"), CodePage::FromName("CP950"),
                                     CodePage::FromName("CP1252")};
    const CodePage& page = pages[data[0] % 6];
    // The rest is a stored name and a right-clicked folder, split at the first 0xFF.
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = rest.find('\xFF');
    const std::string_view stored = rest.substr(0, cut);
    const std::string_view context = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);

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
        if (const auto destination = DestinationFor(target, folder, cutAt, parts.name, page))
            Check(StaysBelow(*destination, target));
        if (const auto directory = DestinationDirFor(target, folder, cutAt, page))
            Check(StaysBelow(*directory + "x", target));
    }
    return 0;
}
