// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/Catalog.h"
#include "encodings/CodePage.h"
#include "unpack/RecordChoice.h"

namespace vantrel {

/// A stored path as `unsnarv -1` puts it on a line of its own: `shown` (the
/// path decoded as the listing shows it) with every backslash a '/', so that
/// the line is a path as other programs take one.
std::string ListedPath(std::string shown);

/// What unsnarv's command line chose from an archive: the operands after the
/// archive (patterns and folders) and the patterns of -x, for its listings and
/// its extraction alike. With no operand every record is chosen; otherwise a
/// record is chosen when an operand takes it and no -x pattern takes it.
///
/// An operand is matched against a record's stored path as the listing shows it
/// (MatchesPathPattern: `*` crosses separators, `\` and `/` stand for either),
/// twice: by its bytes against the stored bytes, cut by the archive's code
/// page, and converted from the terminal's encoding against the path decoded
/// from the code page, so that a name typed on the terminal matches what the
/// listing showed. An operand is
/// - a folder when it ends with a separator: every record whose folder path
///   begins with that folder, landing below the folder's own name
///   (art\maps\town\ puts town\inn\x.txt at town/inn/x.txt), as the window's
///   "Unsnarv folder to..." writes a folder. With wildcards (art\*\, or
///   a[*]b\ for a folder whose name holds a star) the folder is the shortest
///   leading part of the folder path, up to a separator, that it matches;
/// - a path and a folder when it has no wildcard and ends without a separator:
///   the record of that stored path under its whole path, and the folder of
///   that name as above (the trailing separator may be left out);
/// - a pattern otherwise: every record whose stored path it matches, under its
///   whole path.
/// Records without a folder (\readme.txt) are taken by patterns and paths only.
///
/// Before all that, an operand that is exactly the stored path of a file in the
/// archive, as `unsnarv -1` lists it (ListedPath) or byte for byte as stored
/// (as `unsnarv -0` puts it out), takes that file alone: not as a pattern, so
/// that a[1]*?.txt takes the file of that name, and not as a folder. The lines
/// of `unsnarv -1` and `-0` thus choose exactly the files listed. The archive's
/// stored names must be learnt first (LearnStoredName, LearnStoredNames): until
/// then an operand takes its file as well as what it takes as a pattern or a
/// folder. A stored path that ends with a backslash makes a folder and is taken
/// as one.
class MemberSelection : public RecordChoice {
public:
    /// How a listing shows a piece of a stored path (a folder path, a name) decoded.
    using ShownPiece = std::function<std::string(std::string_view bytes)>;

    /// `includes` and `excludes` as typed, in the terminal's encoding
    /// `terminal`; stored names are read in `codePage` and shown by `shown`
    /// (by default decoded in `codePage`); `shown` must show a piece of
    /// printable ASCII as itself where `codePage` does.
    MemberSelection(const std::vector<std::string>& includes, const std::vector<std::string>& excludes,
                    const CodePage& codePage, const CodePage& terminal, ShownPiece shown = {});

    /// True while there are operands that the archive's stored names could make exact paths.
    bool WantsStoredNames() const { return !ChoosesAll(); }
    /// One stored name of the archive as the directory reader hands it over.
    void LearnStoredName(std::string_view storedName);
    /// Every stored name of `catalog`, read in the selection's page.
    void LearnStoredNames(const Catalog& catalog);

    /// RecordChoice: where the record lands when it is chosen.
    std::optional<std::size_t> Landing(std::string_view name, const std::string* folderPath) override;
    /// The same for a stored name as the directory reader hands it over.
    std::optional<std::size_t> LandingOfStored(std::string_view storedName);
    bool Takes(std::string_view storedName) { return LandingOfStored(storedName).has_value(); }

    /// True when there is no operand and no -x: every record is chosen.
    bool ChoosesAll() const { return m_includes.empty() && m_excludes.empty(); }

    /// An operand that took no record (before -x), for the message about it.
    struct Unmatched {
        std::string shown;                ///< as typed, in UTF-8
        bool wildcards = false;           ///< a pattern with wildcards
        bool folder = false;              ///< it may name a folder
        bool path = false;                ///< it may name a stored path
        std::vector<std::string> nearest; ///< a folder: the folders nearest to it, decoded, at most three
    };
    /// The operands that took no record among those asked about so far.
    std::vector<Unmatched> UnmatchedOperands() const;

private:
    struct Candidate {
        std::string folder;
        std::size_t score = 0; ///< the characters it has in common with the operand from the start, case aside
        std::size_t exact = 0; ///< the same, case counted
    };
    struct Operand {
        std::string typed;       ///< as typed
        std::string shown;       ///< typed, converted to UTF-8
        bool shownWhole = false; ///< `shown` lost nothing of what was typed: no byte became U+FFFD
        std::string rawPattern;  ///< the pattern in the typed bytes; empty when it is no pattern
        std::string utf8Pattern; ///< the same converted
        std::string rawFolder;   ///< the folder in the typed bytes, ending with a separator; empty: no folder
        std::string utf8Folder;  ///< the same converted
        std::size_t folderDepth = 0;    ///< separators in utf8Folder: the last of them ends the folder itself
        std::size_t rawFolderDepth = 0; ///< the same in rawFolder
        bool wildcards = false;
        bool matched = false;
        bool storedPath = false; ///< it is exactly the stored path of a file: it takes that alone
        std::vector<Candidate> nearest;
    };
    /// The stored path's parts as a record has them, and their decoded forms.
    struct Subject;

    static Operand MakeOperand(const std::string& typed, const CodePage& codePage, const CodePage& terminal);
    Subject SubjectOf(const std::string_view* folder, std::string_view name);
    void Learn(const std::string_view* folder, std::string_view name);
    static bool IsListedAs(const Operand& operand, Subject& subject);
    std::optional<std::size_t> Decide(const std::string_view* folder, std::string_view name);
    std::optional<std::size_t> Takes(Operand& operand, Subject& subject, bool remember);
    void OfferNearest(Operand& operand, std::string_view decodedFolder);

    CodePage m_codePage;
    ShownPiece m_shown;
    bool m_asciiAsItself;
    std::vector<Operand> m_includes;
    std::vector<Operand> m_excludes;
    // Records of one folder follow one another: its decoded form is made once.
    std::string m_lastFolder;
    std::string m_lastDecodedFolder;
    std::string m_lastListedFolder;
    bool m_hasLastFolder = false;
    std::string m_lastOffered; ///< the folder last offered as a nearest one
    bool m_hasLastOffered = false;
};

} // namespace vantrel
