// SPDX-License-Identifier: GPL-3.0-or-later
#include "RandomTable.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>

namespace vantrel::test {

namespace {

constexpr std::size_t kNameMax = 255;   // bytes of one name on disk
constexpr std::size_t kPathRoom = 3800; // bytes of a relative path, below PATH_MAX with the target in front

std::string ToDisk(std::string_view bytes, Names names)
{
    if (names == Names::Utf8)
        return std::string(bytes);
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

std::vector<std::string> PiecesAt(std::string_view s, std::string_view separators)
{
    std::vector<std::string> pieces(1);
    for (const char c : s) {
        if (separators.find(c) != std::string_view::npos)
            pieces.emplace_back();
        else
            pieces.back().push_back(c);
    }
    return pieces;
}

bool HasDotDot(std::string_view s)
{
    const std::vector<std::string> pieces = PiecesAt(s, "\\/");
    return std::find(pieces.begin(), pieces.end(), "..") != pieces.end();
}

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

/// A piece of decodable text as its file: a '%' before two upper-case hex
/// digits is written "%25" (so that it is not read as a byte written in hex),
/// and a file name that is a dot is written "%2E".
std::string FileNameOf(const std::string& piece)
{
    if (piece == ".")
        return "%2E";
    std::string name;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        name.push_back(piece[i]);
        if (piece[i] == '%' && i + 2 < piece.size() && IsUpperHex(piece[i + 1]) && IsUpperHex(piece[i + 2]))
            name += "25";
    }
    return name;
}

/// The path below the target where `relativeFolder` + `name` lands, or none when
/// the record is skipped. Empty pieces and "." folders vanish on disk.
std::optional<std::string> Landing(const std::string& fullFolder, const std::string& relativeFolder,
                                   const std::string& name, Names names)
{
    if (HasDotDot(fullFolder) || HasDotDot(name))
        return std::nullopt;
    std::string folder = relativeFolder;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    std::string path;
    const std::vector<std::string> pieces = PiecesAt(ToDisk(folder, names) + ToDisk(name, names), "/");
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        // A "." folder is the folder itself, as the file system reads it.
        if (pieces[k].empty() || (pieces[k] == "." && k + 1 < pieces.size()))
            continue;
        path += (path.empty() ? "" : "/") + FileNameOf(pieces[k]);
    }
    return path;
}

/// Where a record lands when the whole archive is extracted.
std::optional<std::string> WholeLanding(const std::string& stored, Names names)
{
    const Split split = SplitName(stored);
    if (!split.folder)
        return Landing("", "", split.name.substr(1), names);
    return Landing(*split.folder, *split.folder, split.name, names);
}

/// Where a record of the folder `context` (ending with '\') lands when that
/// folder is extracted: below the target from the folder itself on.
std::optional<std::string> FolderLanding(const Split& split, const std::string& context, Names names)
{
    const std::size_t above = context.substr(0, context.size() - 1).rfind('\\');
    const std::size_t prefix = above == std::string::npos ? 0 : above + 1;
    return Landing(*split.folder, split.folder->substr(prefix), split.name, names);
}

class TableMaker {
public:
    TableMaker(std::uint32_t seed, Names names) : m_random(seed), m_names(names) {}

    std::vector<StoredFile> Make()
    {
        std::vector<StoredFile> table;
        m_files.clear();
        m_dirs.clear();
        if (m_names == Names::Latin1)
            AddEveryByte(table);
        const std::size_t count = Below(40);
        for (std::size_t tries = 0; table.size() < count && tries < 10 * count; ++tries) {
            if (!table.empty() && Chance(15)) {
                // The same name again: the later one replaces the earlier.
                table.push_back({table[Below(table.size())].storedName, Content()});
                continue;
            }
            TryAdd(table, StoredName());
        }
        return table;
    }

private:
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }
    bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }

    char RandomChar()
    {
        if (m_names == Names::Latin1)
            return static_cast<char>(1 + Below(255));
        // A code point of one to four bytes in UTF-8, never a surrogate.
        static const std::uint32_t limits[] = {0x80, 0x800, 0x10000, 0x110000};
        std::uint32_t cp = 0;
        do {
            cp = 1 + static_cast<std::uint32_t>(Below(limits[Below(4)] - 1));
        } while (cp >= 0xD800 && cp < 0xE000);
        m_pending = EncodeUtf8(cp);
        const char first = m_pending.front();
        m_pending.erase(0, 1);
        return first;
    }

    static std::string EncodeUtf8(std::uint32_t cp)
    {
        std::string s;
        if (cp < 0x80) {
            s.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        return s;
    }

    std::string RandomPiece(std::size_t length)
    {
        std::string piece;
        while (piece.size() < length) {
            piece.push_back(RandomChar());
            piece += m_pending;
            m_pending.clear();
        }
        return piece;
    }

    std::string Piece()
    {
        static const char* const pool[] = {"docs", "Docs", "a", "A", "x y", ".", "..", "town", "townhall"};
        if (Chance(30))
            return pool[Below(std::size(pool))];
        if (Chance(3))
            return std::string(kNameMax, static_cast<char>('a' + Below(26))); // the longest name allowed
        return RandomPiece(1 + Below(Chance(10) ? 120 : 12));
    }

    std::string StoredName()
    {
        std::string stored = Chance(10) ? "\\" : "";
        const std::size_t depth = Chance(5) ? 30 + Below(60) : Below(5);
        for (std::size_t i = 0; i < depth; ++i)
            stored += Piece() + "\\";
        return stored + Piece();
    }

    std::string Content()
    {
        if (Chance(25))
            return {};
        std::string bytes(Chance(5) ? 70000 + Below(1000) : Below(300), '\0');
        for (char& c : bytes)
            c = static_cast<char>(Below(256));
        return bytes;
    }

    // Every byte value 1..255 once, in pieces short enough for the file system.
    void AddEveryByte(std::vector<StoredFile>& table)
    {
        std::string bytes;
        for (int b = 1; b < 256; ++b)
            bytes.push_back(static_cast<char>(b));
        std::shuffle(bytes.begin(), bytes.end(), m_random);
        // The separators go into the folders; a name holds neither.
        std::iter_swap(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\\'));
        std::iter_swap(bytes.begin() + 1, std::find(bytes.begin(), bytes.end(), '/'));
        std::string stored;
        for (std::size_t i = 0; i < bytes.size(); i += 60)
            stored += (stored.empty() ? "" : "\\") + bytes.substr(i, 60);
        TryAdd(table, stored);
    }

    // Keeps the table free of what ends an extraction early (the fault tests
    // cover those): a file where another needs a directory, a name the file
    // system refuses, and a name that is no file name of its own ("", or one
    // with a '/', whose directory nobody creates; a file name "." is written as "%2E").
    void TryAdd(std::vector<StoredFile>& table, const std::string& stored)
    {
        const std::optional<std::string> path = WholeLanding(stored, m_names);
        if (path) {
            const Split split = SplitName(stored);
            const std::string name = split.folder ? split.name : split.name.substr(1);
            if (name.empty() || name.find('/') != std::string::npos)
                return;
            if (path->empty() || path->size() > kPathRoom || m_dirs.count(*path))
                return;
            const std::vector<std::string> pieces = PiecesAt(*path, "/");
            std::string prefix;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                if (pieces[i].size() > kNameMax)
                    return;
                prefix += (i ? "/" : "") + pieces[i];
                if (i + 1 < pieces.size() && m_files.count(prefix))
                    return;
            }
            m_files.insert(*path);
            prefix.clear();
            for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
                m_dirs.insert(prefix += (i ? "/" : "") + pieces[i]);
        }
        table.push_back({stored, Content()});
    }

    std::mt19937 m_random;
    Names m_names;
    std::string m_pending;
    std::set<std::string> m_files;
    std::set<std::string> m_dirs;
};

/// `where` says where a record lands (none: not considered; an empty landing:
/// skipped); `key` is what tells two records apart, their stored name. A
/// landing that another key was written to before is skipped; the same key
/// again replaces what it wrote.
template <typename Where, typename Key>
Expected ExpectedTree(const std::vector<StoredFile>& table, Where where, Key key)
{
    Expected expected;
    std::map<std::string, std::string> writtenBy;
    for (const StoredFile& file : table) {
        if (const std::optional<std::optional<std::string>> landing = where(file)) {
            if (!*landing) {
                ++expected.skipped;
                continue;
            }
            const auto [at, first] = writtenBy.emplace(**landing, key(file));
            if (!first && at->second != key(file)) {
                ++expected.skipped;
                continue;
            }
            AddFile(expected.tree, **landing, file.content);
        }
    }
    return expected;
}

std::string StoredNameOf(const StoredFile& file) { return file.storedName; }

} // namespace

Split SplitName(const std::string& stored)
{
    const std::size_t last = stored.rfind('\\');
    if (last == std::string::npos)
        return {std::string(), stored};
    if (last == 0)
        return {std::nullopt, stored};
    return {stored.substr(0, last + 1), stored.substr(last + 1)};
}

std::vector<StoredFile> MakeRandomTable(std::uint32_t seed, Names names)
{
    return TableMaker(seed, names).Make();
}

Expected ExpectWhole(const std::vector<StoredFile>& table, Names names)
{
    return ExpectedTree(table, [&](const StoredFile& file) {
        return std::optional<std::optional<std::string>>(WholeLanding(file.storedName, names));
    }, StoredNameOf);
}

Expected ExpectFolder(const std::vector<StoredFile>& table, const std::string& context, Names names)
{
    return ExpectedTree(table, [&](const StoredFile& file) -> std::optional<std::optional<std::string>> {
        const Split split = SplitName(file.storedName);
        if (!split.folder || !split.folder->starts_with(context))
            return std::nullopt; // not considered at all
        return FolderLanding(split, context, names);
    }, StoredNameOf);
}

Expected ExpectFolderOperand(const std::vector<StoredFile>& table, const std::string& context, Names names)
{
    const auto alike = [](std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    };
    const std::string wanted = alike(context);
    // The folders above the operand's own stay out, up to a separator of either kind.
    const std::size_t above = context.substr(0, context.size() - 1).find_last_of("\\/");
    const std::size_t prefix = above == std::string::npos ? 0 : above + 1;
    return ExpectedTree(table, [&](const StoredFile& file) -> std::optional<std::optional<std::string>> {
        const Split split = SplitName(file.storedName);
        if (!split.folder || !alike(*split.folder).starts_with(wanted))
            return std::nullopt; // not considered at all
        return Landing(*split.folder, split.folder->substr(prefix), split.name, names);
    }, StoredNameOf);
}

std::string AsFolderOperand(const std::string& folder)
{
    std::string operand;
    for (const char c : folder) {
        if (c == '*' || c == '?' || c == '[')
            operand.append("[").append(1, c).append("]");
        else
            operand.push_back(c);
    }
    return operand;
}

Expected ExpectFlat(const std::vector<StoredFile>& table, const std::vector<std::size_t>& chosen, Names names)
{
    std::vector<StoredFile> rows;
    for (const std::size_t k : chosen)
        rows.push_back(table[k]);
    return ExpectedTree(rows, [&](const StoredFile& file) {
        // The folder plays no part: only a ".." in the name keeps a row from being written.
        return std::optional<std::optional<std::string>>(Landing("", "", SplitName(file.storedName).name, names));
    }, [](const StoredFile& file) { return SplitName(file.storedName).name; }); // rows know their names only
}

std::set<std::string> ExpectSkeleton(const std::vector<StoredFile>& table)
{
    std::set<std::string> folders;
    for (const StoredFile& file : table) {
        const Split split = SplitName(file.storedName);
        if (!split.folder || HasDotDot(*split.folder))
            continue;
        std::string path;
        for (const std::string& piece : PiecesAt(*split.folder, "\\/")) {
            if (piece.empty() || piece == ".")
                continue;
            if (piece.size() > kNameMax)
                break;
            folders.insert(path += piece + "\\");
        }
    }
    return folders;
}

std::uint32_t RoundTripSeed()
{
    if (const char* given = std::getenv("VANTREL_ROUND_TRIP_SEED"))
        return static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10));
    return std::random_device{}();
}

} // namespace vantrel::test
