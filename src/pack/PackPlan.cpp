// SPDX-License-Identifier: GPL-3.0-or-later
#include "pack/PackPlan.h"

#include <unordered_map>
#include <unordered_set>

#include "archive/FormatLimitError.h"
#include "base/DigitGroups.h"

namespace vantrel {

namespace {

// Size and name length fields and the NUL: what an entry takes beyond its name.
constexpr std::int64_t kEntryFrame = 9;

std::string Quoted(const PackTree& tree, const DiskItem& item)
{
    return "\"" + tree.shownPrefix + item.path + (item.folder ? "/" : "") + "\"";
}

std::string KeyOf(const DiskItem& item) { return item.folder ? item.path + "/" : item.path; }

/// A folder whose name cannot be stored: every file below it is refused with it.
struct FolderNotHeld {
    std::string folder;
    std::string why;
};

/// Reads back the pieces of one path; the folder part is read once for all the
/// files of a folder, which follow each other.
class StoredNames {
public:
    explicit StoredNames(const CodePage& codePage) : m_codePage(codePage) {}

    std::string Of(const DiskItem& item)
    {
        const std::size_t slash = item.path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : item.path.substr(0, slash);
        const std::string name = slash == std::string::npos ? item.path : item.path.substr(slash + 1);
        if (folder != m_folder || !m_folderStored) {
            m_folder = folder;
            m_folderStored.reset();
            m_folderStored = Folder(folder);
        }
        std::string stored = *m_folderStored + Piece(name, !item.folder);
        if (item.folder)
            stored.push_back('\\');
        return stored;
    }

private:
    std::string Piece(const std::string& piece, bool fileName) const
    {
        // A folder of that name did not come from an unpack, which makes a
        // "." folder the folder itself: only a file is written "%2E".
        if (!fileName && piece == "%2E")
            return piece;
        return m_codePage.PieceFromFileName(piece);
    }

    std::string Folder(const std::string& folder) const
    {
        std::string stored;
        std::size_t from = 0;
        while (from < folder.size()) {
            const std::size_t slash = std::min(folder.find('/', from), folder.size());
            try {
                stored += Piece(folder.substr(from, slash - from), false);
            } catch (const NameNotHeld& refused) {
                throw FolderNotHeld{folder.substr(0, slash), refused.what()};
            }
            stored.push_back('\\');
            from = slash + 1;
        }
        return stored;
    }

    const CodePage& m_codePage;
    std::string m_folder;
    std::optional<std::string> m_folderStored;
};

} // namespace

PackPlan PlanPack(const PackTree& tree, const CodePage& codePage, const LikeArchive* like, bool pageChosen)
{
    PackPlan plan;
    std::vector<bool> placed(tree.items.size(), false);

    if (like) {
        std::unordered_map<std::string, std::size_t> byKey;
        for (std::size_t k = 0; k < tree.items.size(); ++k)
            byKey.emplace(KeyOf(tree.items[k]), k);
        for (const LikeEntry& entry : like->entries) {
            if (!entry.landing)
                continue;
            if (entry.folderEntry) {
                const std::string& key = *entry.landing;
                const std::string folder = key == "/" ? std::string() : key.substr(0, key.size() - 1);
                if (!tree.folders.contains(folder))
                    continue;
                plan.entries.push_back({entry.nameField, 0, std::nullopt});
                // An empty folder that the old archive kept is stored by its entry.
                if (const auto found = byKey.find(key); found != byKey.end())
                    placed[found->second] = true;
                continue;
            }
            const auto found = byKey.find(*entry.landing);
            // The first of two entries that land at one file is the one the file holds.
            if (found == byKey.end() || placed[found->second])
                continue;
            placed[found->second] = true;
            const DiskItem& item = tree.items[found->second];
            plan.entries.push_back({entry.nameField, item.size, found->second});
        }
    }

    StoredNames names(codePage);
    std::unordered_map<std::string, std::size_t> storedBy; // stored name -> item, for two files that meet
    std::unordered_set<std::string> refusedFolders;
    // A file the old archive did not hold must not meet one that took its name from there.
    for (const PlannedEntry& entry : plan.entries)
        if (entry.item)
            storedBy.emplace(entry.nameField.substr(0, entry.nameField.find('\0')), *entry.item);
    for (std::size_t k = 0; k < tree.items.size(); ++k) {
        if (placed[k])
            continue;
        const DiskItem& item = tree.items[k];
        std::string stored;
        try {
            stored = names.Of(item);
        } catch (const NameNotHeld& refused) {
            plan.refusals.push_back(Quoted(tree, item) + " cannot be stored: " + refused.what());
            continue;
        } catch (const FolderNotHeld& refused) {
            // Told once for the folder whose own name fails.
            if (refusedFolders.insert(refused.folder).second)
                plan.refusals.push_back("\"" + tree.shownPrefix + refused.folder + "/\" cannot be stored, nor "
                                        "anything in it: " + refused.why);
            continue;
        }
        const auto [at, fresh] = storedBy.emplace(stored, k);
        if (!fresh) {
            plan.refusals.push_back(Quoted(tree, item) + " and " + Quoted(tree, tree.items[at->second]) +
                                    " would both be stored as \"" + codePage.ToUtf8(stored) + "\"");
            continue;
        }
        if (!pageChosen && !IsPrintableAscii(stored))
            plan.wroteBeyondAsciiByDefault = true;
        stored.push_back('\0');
        plan.entries.push_back({std::move(stored), item.folder ? 0 : item.size, item.folder ? std::nullopt : std::optional<std::size_t>(k)});
    }

    // The format's positions are 32-bit signed: every file must begin, and the
    // data end, at a position they hold.
    std::int64_t directory = 4;
    for (const PlannedEntry& entry : plan.entries)
        directory += kEntryFrame - 1 + static_cast<std::int64_t>(entry.nameField.size());
    std::int64_t end = directory;
    for (const PlannedEntry& entry : plan.entries) {
        if (!entry.item)
            continue;
        const DiskItem& item = tree.items[*entry.item];
        if (entry.size > kFormatFieldMax) {
            plan.refusals.push_back(Quoted(tree, item) + " holds " + WithDigitGroups(entry.size) +
                                    " bytes; a stored file holds at most " + WithDigitGroups(kFormatFieldMax));
            continue;
        }
        end += entry.size;
        if (end > kFormatFieldMax) {
            plan.refusals.push_back("with " + Quoted(tree, item) + " the data would end at offset " +
                                    WithDigitGroups(end) + ", past the last position an archive holds (" +
                                    WithDigitGroups(kFormatFieldMax) + ")");
            break;
        }
    }
    if (directory > kFormatFieldMax)
        plan.refusals.push_back("the directory of " + WithDigitGroups(static_cast<std::int64_t>(plan.entries.size())) +
                                " entries takes " + WithDigitGroups(directory) +
                                " bytes, past the last position an archive holds");
    return plan;
}

} // namespace vantrel
