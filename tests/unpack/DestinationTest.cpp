// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "unpack/Destination.h"

namespace vantrel {
namespace {

/// Where a folder's own entry (one with an empty name) lands: its directory.
std::optional<std::string> FolderLanding(std::string_view target, std::string_view folder, std::size_t prefix,
                                         const CodePage& page)
{
    // The empty name leaves only the directory, with its closing '/': target "/" and folder "a\b\"
    // give "/a/b/". A refused folder comes back as nullopt.
    return DestinationFor(target, {folder, "", 0, prefix}, page).destination;
}

// Folder and name are raw bytes in the row's page, while the expected path is UTF-8 whatever the
// page. A \x escape swallows every hex digit after it, so a new row whose byte is followed by 0-9
// or a-f has to split its literal.
struct DestinationCase {
    const char* what;
    std::string target;
    std::string folder;
    // Counts the leading bytes of the folder that do not land: 9 cuts "art\maps\" off
    // "art\maps\town\" and leaves "town\". The bytes cut off are still checked, which is why
    // "..\town\" with prefix 3 is refused.
    std::size_t prefix;
    std::string name;
    std::string page;
    // nullopt stands for a refusal; the table does not ask for its reason.
    std::optional<std::string> expected;
};

// Splitting and decoding have to agree on where a piece ends, so the rows cross both separators
// with pages whose trail bytes look like one. A ".." piece is refused, not resolved: "a\../x.txt"
// would end up inside /out and is refused all the same. Undecodable bytes and plain text must not
// meet in one name, so '%' is escaped too: the byte 0xFF gives "a%FF", the text "a%FF" gives
// "a%25FF".
TEST(DestinationTest, BuildsDestinationsAndSkipsEverythingThatClimbsOut)
{
    const auto no = std::nullopt;
    const DestinationCase cases[] = {
        {"folder below the context", "/out", "art\\maps\\town\\", 9, "y.txt", "auto", "/out/town/y.txt"},
        {"subfolder", "/out", "art\\maps\\town\\inn\\", 9, "x.txt", "auto", "/out/town/inn/x.txt"},
        {"top-level folder", "/out", "town\\", 0, "y.txt", "auto", "/out/town/y.txt"},
        {"target ends with '/'", "/out/", "town\\", 0, "y.txt", "auto", "/out/town/y.txt"},
        {"root directory as target", "/", "town\\", 0, "y.txt", "auto", "/town/y.txt"},
        {"file command: no folder", "/out", "", 0, "a.txt", "auto", "/out/a.txt"},
        {"empty target is the current directory", "", "", 0, "a.txt", "auto", "./a.txt"},
        {"dots that are no parent piece", "/out", "", 0, "...", "auto", "/out/..."},
        {"dots in a longer piece", "/out", "..x\\", 0, "x..", "auto", "/out/..x/x.."},
        {"a name that is a dot is no name for the target itself", "/out", "", 0, ".", "auto", "/out/%2E"},
        {"a folder that is a dot is the folder itself", "/out", "a\\.\\", 0, "b", "auto", "/out/a/./b"},
        {"folders below the target", "/out", "docs\\img\\", 0, "logo.png", "auto", "/out/docs/img/logo.png"},
        {"'/' separates as '\\' does", "/out", "a/b\\", 0, "c", "auto", "/out/a/b/c"},
        {"empty pieces stay empty", "/out", "a\\\\", 0, "b", "auto", "/out/a//b"},

        {"name is ..", "/out", "", 0, "..", "auto", no},
        {"name ../x.txt", "/out", "", 0, "../x.txt", "auto", no},
        {"name a\\../x.txt (mixed separators)", "/out", "", 0, "a\\../x.txt", "auto", no},
        {"name ..\\x", "/out", "", 0, "..\\x", "auto", no},
        {"name x/..", "/out", "", 0, "x/..", "auto", no},
        {"name ../../x.txt in town\\", "/out", "town\\", 0, "../../x.txt", "auto", no},
        {"folder town\\..\\..\\x\\", "/out", "town\\..\\..\\x\\", 0, "y.txt", "auto", no},
        {"folder with / and \\", "/out", "town\\../x\\", 0, "y.txt", "auto", no},
        {".. in the folder's prefix only", "/out", "..\\town\\", 3, "y.txt", "auto", no},

        {"CP932: trail byte 0x5C is no separator", "/out", "", 0, "\x83\x5C.txt", "CP932",
         "/out/\xE3\x82\xBD.txt"},
        {"CP932: trail byte 0x5C in the folder", "/out", "\x83\x5C\\", 0, "a", "CP932", "/out/\xE3\x82\xBD/a"},
        {"CP932: x + 0x83 0x5C + .. is one piece", "/out", "", 0, "x\x83\x5C..", "CP932",
         "/out/x\xE3\x82\xBD.."},
        {"CP932: a real backslash before ..", "/out", "\x83\x5C\\..\\", 0, "a", "CP932", no},
        // A lead byte takes the '/' after it as its trail byte, for the check and
        // for the decoding alike: one piece, not a ".." piece.
        {"CP932: lead byte takes the '/' after it", "/out", "", 0, "\x81/..", "CP932", "/out/%81%2F.."},
        {"CP932: lead byte takes the '/' after it in the folder", "/out", "\x81/..\\", 0, "a", "CP932",
         "/out/%81%2F../a"},
        {"CP1252 bytes become UTF-8", "/out", "\x80\\", 0, "caf\xE9.txt", "CP1252",
         "/out/\xE2\x82\xAC/caf\xC3\xA9.txt"},
        {"auto: UTF-8 stays", "/out", "", 0, "caf\xC3\xA9.txt", "auto", "/out/caf\xC3\xA9.txt"},
        {"auto: not UTF-8 is read as CP1252", "/out", "", 0, "caf\xE9.txt", "auto", "/out/caf\xC3\xA9.txt"},

        // Bytes that do not decode are written in hex, each its own, never one
        // shared replacement character.
        {"UTF-8: a stray byte", "/out", "", 0, "a\xFF", "UTF-8", "/out/a%FF"},
        {"UTF-8: another stray byte", "/out", "", 0, "a\xFE", "UTF-8", "/out/a%FE"},
        {"UTF-8: the hex text itself", "/out", "", 0, "a%FF", "UTF-8", "/out/a%25FF"},
        {"UTF-8: stray bytes in the folder", "/out", "d\xFF\\", 0, "a", "UTF-8", "/out/d%FF/a"},
        {"UTF-8: every piece converted", "/out", "caf\xE9\\.\\", 0, "\xFF", "UTF-8", "/out/caf%E9/./%FF"},
        {"UTF-8: a name that is a dot below a converted folder", "/out", "caf\xE9\\", 0, ".", "UTF-8",
         "/out/caf%E9/%2E"},
        {"auto: a byte CP1252 leaves undefined", "/out", "", 0, "x\x81", "auto", "/out/x%81"},
        {"CP932: lone lead byte", "/out", "", 0, "x\x83", "CP932", "/out/x%83"},
        {"CP932: the second code of U+2252", "/out", "", 0, "\x87\x90.txt", "CP932", "/out/%87%90.txt"},
        {"CP932: the first code of U+2252", "/out", "", 0, "\x81\xE0.txt", "CP932", "/out/\xE2\x89\x92.txt"},
        {"CP949: A2 E8 does not swallow what follows", "/out", "", 0, "\xA2\xE8x", "CP949", "/out/%A2%E8x"},

        // What a page that is not offered decodes to still meets the check:
        // UTF-7 makes a '/', a '\\', a NUL and ".." of bytes that hold none.
        {"UTF-7: a decoded '/'", "/out", "", 0, "a+AC8-b", "UTF-7", no},
        {"UTF-7: a decoded '\\'", "/out", "", 0, "a+AFw-b", "UTF-7", no},
        {"UTF-7: a decoded NUL", "/out", "", 0, "a+AAA-b", "UTF-7", no},
        {"UTF-7: a decoded NUL in the folder", "/out", "d+AAA-\\", 0, "b", "UTF-7", no},
        {"UTF-7: a decoded NUL in the name", "/out", "a\\", 0, "x+AAA-", "UTF-7", no},
        {"UTF-7: a decoded '/' above the unpacked folder", "/out", "x+AC8-y\\town\\", 8, "b", "UTF-7", no},
        {"UTF-7: decoded ..", "/out", "+AC4ALg-\\", 0, "a", "UTF-7", no},
    };
    for (const DestinationCase& c : cases) {
        // A failed expectation does not stop the loop, so the trace is what ties a failure to its
        // row.
        SCOPED_TRACE(c.what);
        const CodePage page = CodePage::FromName(c.page);
        EXPECT_EQ(DestinationFor(c.target, {c.folder, c.name, 0, c.prefix}, page).destination, c.expected);
        // A refusal may come from the name alone: ".." in no folder is refused, while that folder
        // by itself lands at "/out/". So only accepted rows say something about the directory.
        if (c.expected) {
            // The directory part is the destination up to its last '/'.
            const std::string dir = c.expected->substr(0, c.expected->rfind('/') + 1);
            // For "/out/town/y.txt" the last '/' is at index 9, so dir is the first 10 characters,
            // "/out/town/". This works because no accepted name puts a '/' into the path: the one
            // taken as a trail byte is written %2F.
            EXPECT_EQ(FolderLanding(c.target, c.folder, c.prefix, page), dir);
        }
    }
}

// Without a name to refuse, the outcome rests on the folder's own pieces and the prefix.
TEST(DestinationTest, DirectoryIsRefusedForParentPiecesInTheFolderOnly)
{
    const CodePage page = CodePage::Auto();
    // With no folder the target itself is the directory, and the '/' it lacks is added.
    EXPECT_EQ(FolderLanding("/out", "", 0, page), "/out/");
    // The root already ends in '/', so no second one is put between it and the folder.
    EXPECT_EQ(FolderLanding("/", "a\\b\\", 0, page), "/a/b/");
    EXPECT_EQ(FolderLanding("/out", "town\\..\\..\\x\\", 0, page), std::nullopt);
    // One parent piece is enough, with nothing before or after it.
    EXPECT_EQ(FolderLanding("/out", "..\\", 0, page), std::nullopt);
    // A prefix longer than the folder path leaves nothing of it rather than failing.
    EXPECT_EQ(FolderLanding("/out", "a\\", 7, page), "/out/");
}

} // namespace
} // namespace vantrel
