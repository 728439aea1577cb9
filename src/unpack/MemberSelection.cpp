// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/MemberSelection.h"

#include <algorithm>

#include "catalog/StoredName.h"
#include "unpack/PathPattern.h"

namespace vantrel {

namespace {

constexpr std::size_t kNearestNamed = 3;

bool EndsWithSeparator(std::string_view s, const CharCut& cut)
{
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < s.size(); i += cut.LengthAt(s, i))
        last = i;
    return last != std::string_view::npos && s.size() - last == 1 && IsPathSeparator(s[last]);
}

std::size_t CountSeparators(std::string_view s, const CharCut& cut)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += cut.LengthAt(s, i))
        if (cut.LengthAt(s, i) == 1 && IsPathSeparator(s[i]))
            ++n;
    return n;
}

/// The index after the `k`-th separator of `path` (0 for k = 0).
std::size_t AfterSeparator(std::string_view path, std::size_t k, const CharCut& cut)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < path.size() && seen < k; i += cut.LengthAt(path, i)) {
        if (cut.LengthAt(path, i) == 1 && IsPathSeparator(path[i]) && ++seen == k)
            return i + 1;
    }
    return seen == k ? 0 : path.size();
}

char Folded(char c)
{
    if (IsPathSeparator(c))
        return '\\';
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// How many bytes two decoded paths have in common from the start, letter case
/// and the kind of separator aside (`folded`), and with them (`exact`): how near
/// a folder is to what was typed.
void CommonStart(std::string_view a, std::string_view b, std::size_t& folded, std::size_t& exact)
{
    folded = 0;
    while (folded < a.size() && folded < b.size() && Folded(a[folded]) == Folded(b[folded]))
        ++folded;
    exact = 0;
    while (exact < folded && a[exact] == b[exact])
        ++exact;
}

/// The separators in the shortest leading part of `folderPath` (ending with a
/// separator) that `pattern` matches; nothing when none does.
std::optional<std::size_t> MatchingLeadingFolder(std::string_view pattern, std::string_view folderPath,
                                                 const CharCut& cut)
{
    std::size_t separators = 0;
    for (std::size_t i = 0; i < folderPath.size(); i += cut.LengthAt(folderPath, i)) {
        if (cut.LengthAt(folderPath, i) != 1 || !IsPathSeparator(folderPath[i]))
            continue;
        ++separators;
        if (MatchesPathPattern(pattern, folderPath.substr(0, i + 1), cut))
            return separators;
    }
    return std::nullopt;
}

/// The converted form of what was typed: as it is when the terminal speaks
/// UTF-8 and it is valid, else decoded from the terminal's encoding.
std::string FromTerminal(const std::string& typed, const CodePage& terminal) { return terminal.ToUtf8(typed); }

} // namespace

std::string ListedPath(std::string shown)
{
    // The decoded text holds a backslash only where the stored path has one of
    // its own: a double-byte character whose trail byte is 0x5C decodes whole.
    std::replace(shown.begin(), shown.end(), '\\', '/');
    return shown;
}

struct MemberSelection::Subject {
    const std::string_view* folder; ///< null for a record without a folder
    std::string_view name;
    std::string_view decodedFolder;
    std::string_view listedFolder;  ///< the folder as -1 lists it
    bool asIs;                      ///< the decoded form is the stored bytes
    const CodePage& codePage;
    const ShownPiece& shown;
    std::string stored;
    std::string decoded;
    std::string listed;

    std::string_view Stored()
    {
        if (stored.empty())
            stored.append(folder ? *folder : std::string_view{}).append(name);
        return stored;
    }
    std::string_view Decoded()
    {
        if (asIs)
            return Stored();
        if (decoded.empty())
            decoded.append(decodedFolder).append(codePage.ToUtf8(name));
        return decoded;
    }
    std::string_view DecodedFolder() const { return asIs ? *folder : decodedFolder; }
    /// The line of `unsnarv -1`.
    std::string_view Listed()
    {
        if (listed.empty())
            listed = asIs ? ListedPath(std::string(Stored())) : std::string(listedFolder) + ListedPath(shown(name));
        return listed;
    }
    /// A stored path that ends with a backslash makes its folder: it is no file.
    bool NamesAFile() const { return !name.empty() && !(!folder && name == "\\"); }
};

MemberSelection::MemberSelection(const std::vector<std::string>& includes, const std::vector<std::string>& excludes,
                                 const CodePage& codePage, const CodePage& terminal, ShownPiece shown)
    : m_codePage(codePage), m_shown(std::move(shown)), m_asciiAsItself(codePage.ShowsAsciiAsItself())
{
    if (!m_shown)
        m_shown = [page = m_codePage](std::string_view bytes) { return page.ToUtf8(bytes); };
    for (const std::string& typed : includes)
        m_includes.push_back(MakeOperand(typed, codePage, terminal));
    for (const std::string& typed : excludes)
        m_excludes.push_back(MakeOperand(typed, codePage, terminal));
}

MemberSelection::Operand MemberSelection::MakeOperand(const std::string& typed, const CodePage& codePage,
                                                      const CodePage& terminal)
{
    const CharCut raw = CharCut::ByCodePage(codePage);
    const CharCut utf8 = CharCut::Utf8();
    Operand op;
    op.typed = typed;
    op.shown = FromTerminal(typed, terminal);
    // Bytes the terminal's encoding does not decode (a stored name's bytes from
    // -0) became U+FFFD, as another name's bytes would: only the bytes tell.
    op.shownWhole = op.shown == typed || op.shown.find("\xEF\xBF\xBD") == std::string::npos;
    // What the person typed decides what it is: its characters, as the terminal showed them.
    const bool wildcards = HasWildcards(op.shown, utf8);
    const bool endsWithSeparator = EndsWithSeparator(op.shown, utf8);
    op.wildcards = wildcards;
    if (wildcards && !endsWithSeparator) {
        op.rawPattern = typed;
        op.utf8Pattern = op.shown;
        return op;
    }
    if (!endsWithSeparator) {
        op.rawPattern = typed;
        op.utf8Pattern = op.shown;
    }
    op.rawFolder = typed;
    if (!EndsWithSeparator(op.rawFolder, raw))
        op.rawFolder.push_back('\\');
    op.utf8Folder = op.shown + (endsWithSeparator ? "" : "\\");
    op.folderDepth = CountSeparators(op.utf8Folder, utf8);
    op.rawFolderDepth = CountSeparators(op.rawFolder, raw);
    return op;
}

std::optional<std::size_t> MemberSelection::Landing(std::string_view name, const std::string* folderPath)
{
    if (!folderPath)
        return Decide(nullptr, name);
    const std::string_view folder(*folderPath);
    return Decide(&folder, name);
}

std::optional<std::size_t> MemberSelection::LandingOfStored(std::string_view storedName)
{
    if (ChoosesAll())
        return 0;
    const StoredNameParts parts = SplitStoredName(storedName, m_codePage);
    if (!parts.folder)
        return Decide(nullptr, parts.name);
    return Decide(&*parts.folder, parts.name);
}

void MemberSelection::LearnStoredName(std::string_view storedName)
{
    if (!WantsStoredNames())
        return;
    const StoredNameParts parts = SplitStoredName(storedName, m_codePage);
    Learn(parts.folder ? &*parts.folder : nullptr, parts.name);
}

void MemberSelection::LearnStoredNames(const Catalog& catalog)
{
    if (!WantsStoredNames())
        return;
    for (const FileRecord& record : catalog.m_fileList) {
        const std::string* folderPath = catalog.FolderPathOf(record);
        const std::string_view folder = folderPath ? std::string_view(*folderPath) : std::string_view{};
        Learn(folderPath ? &folder : nullptr, catalog.NameOf(record));
    }
}

void MemberSelection::Learn(const std::string_view* folder, std::string_view name)
{
    Subject subject = SubjectOf(folder, name);
    if (!subject.NamesAFile())
        return;
    for (std::vector<Operand>* operands : {&m_includes, &m_excludes})
        for (Operand& op : *operands)
            op.storedPath = op.storedPath || IsListedAs(op, subject);
}

bool MemberSelection::IsListedAs(const Operand& op, Subject& subject)
{
    return subject.NamesAFile() &&
           (op.typed == subject.Stored() || op.typed == subject.Listed() ||
            (op.shownWhole && op.shown == subject.Listed()));
}

MemberSelection::Subject MemberSelection::SubjectOf(const std::string_view* folder, std::string_view name)
{
    const bool asIs =
        m_asciiAsItself && IsPrintableAscii(name) && (!folder || IsPrintableAscii(*folder));
    std::string_view decodedFolder;
    std::string_view listedFolder;
    if (folder && !asIs) {
        if (!m_hasLastFolder || m_lastFolder != *folder) {
            m_lastFolder.assign(*folder);
            m_lastDecodedFolder = m_codePage.ToUtf8(m_lastFolder);
            m_lastListedFolder = ListedPath(m_shown(m_lastFolder));
            m_hasLastFolder = true;
        }
        decodedFolder = m_lastDecodedFolder;
        listedFolder = m_lastListedFolder;
    }
    return Subject{folder, name, decodedFolder, listedFolder, asIs, m_codePage, m_shown, {}, {}, {}};
}

std::optional<std::size_t> MemberSelection::Decide(const std::string_view* folder, std::string_view name)
{
    if (ChoosesAll())
        return 0;
    Subject subject = SubjectOf(folder, name);
    if (folder && !(m_hasLastOffered && m_lastOffered == *folder)) {
        // The folders met, for the message about an operand that takes none.
        m_lastOffered.assign(*folder);
        m_hasLastOffered = true;
        for (Operand& op : m_includes)
            if (!op.utf8Folder.empty() && !op.matched)
                OfferNearest(op, subject.DecodedFolder());
    }

    std::optional<std::size_t> landing;
    if (m_includes.empty())
        landing = 0;
    // Every operand is asked, so that none that takes a record is said to take none.
    for (Operand& op : m_includes) {
        const std::optional<std::size_t> taken = Takes(op, subject, true);
        if (taken && !landing)
            landing = taken;
    }
    if (!landing)
        return std::nullopt;
    for (Operand& op : m_excludes)
        if (Takes(op, subject, false))
            return std::nullopt;
    return landing;
}

std::optional<std::size_t> MemberSelection::Takes(Operand& op, Subject& subject, bool remember)
{
    if (IsListedAs(op, subject)) {
        op.matched = op.matched || remember;
        return 0;
    }
    if (op.storedPath)
        return std::nullopt;
    const CharCut raw = CharCut::ByCodePage(m_codePage);
    const CharCut utf8 = CharCut::Utf8();
    // Where both spellings are the same bytes, the second look would only repeat the first.
    const bool oneSpelling = subject.asIs && op.shown == op.rawPattern;
    if (!op.rawPattern.empty()) {
        const bool matches = MatchesPathPattern(op.rawPattern, subject.Stored(), raw) ||
                             (!oneSpelling && MatchesPathPattern(op.utf8Pattern, subject.Decoded(), utf8));
        if (matches) {
            op.matched = op.matched || remember;
            return 0;
        }
    }
    if (!op.rawFolder.empty() && subject.folder) {
        const std::string_view folder = *subject.folder;
        const bool oneFolderSpelling = subject.asIs && op.utf8Folder == op.rawFolder;
        // The separators of the leading folder it takes: its own, or with
        // wildcards those of the shortest leading folder they match.
        std::optional<std::size_t> depth;
        if (op.wildcards) {
            depth = MatchingLeadingFolder(op.rawFolder, folder, raw);
            if (!depth && !oneFolderSpelling)
                depth = MatchingLeadingFolder(op.utf8Folder, subject.DecodedFolder(), utf8);
        } else if (StartsWithPath(folder, op.rawFolder, raw)) {
            depth = op.rawFolderDepth;
        } else if (!oneFolderSpelling && StartsWithPath(subject.DecodedFolder(), op.utf8Folder, utf8)) {
            depth = op.folderDepth;
        }
        if (depth) {
            op.matched = op.matched || remember;
            // The folders above the operand's last one stay out; separators
            // are the same characters in the stored and the decoded folder path.
            return AfterSeparator(folder, *depth - 1, raw);
        }
    }
    return std::nullopt;
}

void MemberSelection::OfferNearest(Operand& op, std::string_view decodedFolder)
{
    // Of the folders on the way to this one (each ending with a separator),
    // the nearest to what was typed are the longest one that lies wholly within
    // what they have in common, and, where that ends inside a folder's name,
    // the one of that name. A
    // folder with an empty name (the "\" before \docs\) is no folder to name.
    std::size_t common = 0;
    std::size_t exact = 0;
    CommonStart(op.utf8Folder, decodedFolder, common, exact);
    std::vector<Candidate> offered;
    std::optional<Candidate> within;
    for (std::size_t i = 0; i < decodedFolder.size(); ++i) {
        if (!IsPathSeparator(decodedFolder[i]) || i == 0 || IsPathSeparator(decodedFolder[i - 1]))
            continue;
        const std::size_t length = i + 1;
        if (length <= common) {
            within = Candidate{std::string(decodedFolder.substr(0, length)), length, std::min(exact, length)};
            continue;
        }
        // Where what they have in common ends with a folder, its subfolders are no nearer.
        if (!within || within->folder.size() < common)
            offered.push_back({std::string(decodedFolder.substr(0, length)), common, exact});
        break;
    }
    if (within)
        offered.push_back(std::move(*within));
    const auto before = [](const Candidate& a, const Candidate& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.exact != b.exact)
            return a.exact > b.exact;
        return a.folder.size() < b.folder.size();
    };
    for (Candidate& candidate : offered) {
        const auto same = std::find_if(op.nearest.begin(), op.nearest.end(),
                                       [&](const Candidate& c) { return c.folder == candidate.folder; });
        if (same != op.nearest.end())
            continue;
        op.nearest.insert(std::upper_bound(op.nearest.begin(), op.nearest.end(), candidate, before),
                          std::move(candidate));
        if (op.nearest.size() > kNearestNamed)
            op.nearest.pop_back();
    }
}

std::vector<MemberSelection::Unmatched> MemberSelection::UnmatchedOperands() const
{
    std::vector<Unmatched> unmatched;
    for (const Operand& op : m_includes) {
        if (op.matched)
            continue;
        Unmatched u;
        u.shown = op.shown;
        u.wildcards = op.wildcards;
        u.folder = !op.utf8Folder.empty();
        u.path = !op.rawPattern.empty();
        for (const Candidate& candidate : op.nearest)
            u.nearest.push_back(candidate.folder);
        unmatched.push_back(std::move(u));
    }
    return unmatched;
}

} // namespace vantrel
