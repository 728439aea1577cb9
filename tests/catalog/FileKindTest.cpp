// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <vector>

#include "catalog/FileKind.h"

namespace vantrel {
namespace {

// Checks that GetFileKind picks a file's kind from the text after its last dot, whatever the
// letter case. The table below pairs names with kinds: one test proves that the table leaves out
// no kind but the plain one, and the next respells each extension through EveryLetterCase and
// expects the same kind. The remaining tests carry their own small tables for near misses, odd
// dots and double-byte names, where the code page passed in decides whether a byte is a dot.
struct Named {
    std::string name;
    int kind;
};

// A file of every kind under every extension that the file list's icons tell
// apart, named as such files are.
const Named kNamesOfEveryKind[] = {
    {"notes.txt", kKindText},      {"server.log", kKindText},     {"release.nfo", kKindText},

    {"setup.exe", kKindProgram},   {"command.com", kKindProgram}, {"autoexec.bat", kKindProgram},

    {"photo.jpg", kKindPicture},   {"anim.gif", kKindPicture},    {"photo.jpeg", kKindPicture},
    {"scan.ais", kKindPicture},    {"chart.emf", kKindPicture},   {"image.iff", kKindPicture},
    {"camera.kdc", kKindPicture},  {"disc.pcd", kKindPicture},    {"paint.pcx", kKindPicture},
    {"frame.pic", kKindPicture},   {"frame.pix", kKindPicture},   {"icon.png", kKindPicture},
    {"layers.psd", kKindPicture},  {"render.sgi", kKindPicture},  {"scan.tif", kKindPicture},
    {"scan.tiff", kKindPicture},   {"clip.wmf", kKindPicture},

    {"song.mp3", kKindSound},      {"song.ogg", kKindSound},      {"beep.wav", kKindSound},
    {"tune.mid", kKindSound},      {"loop.aif", kKindSound},      {"loop.aiff", kKindSound},
    {"playlist.m3u", kKindSound},  {"click.snd", kKindSound},     {"voice.voc", kKindSound},
};

// `extension` in every letter case: each letter upper or lower, all combinations.
std::vector<std::string> EveryLetterCase(const std::string& extension)
{
    // The list starts with one empty string because each round extends what is already there; an
    // empty list would stay empty. For ".m3u" it grows from "." to ".M" and ".m", then ".M3" and
    // ".m3", and ends with four spellings, since a dot or digit adds no variant.
    std::vector<std::string> spellings{""};
    for (char c : extension) {
        std::vector<std::string> next;
        for (const std::string& start : spellings) {
            // The cast to unsigned char is needed because the <cctype> functions have undefined
            // behaviour for negative values other than EOF, which a plain char can hold.
            if (std::isalpha(static_cast<unsigned char>(c))) {
                next.push_back(start + static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
                next.push_back(start + static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
            } else {
                next.push_back(start + c);
            }
        }
        // Replacing the list drops the shorter prefixes, so the spellings returned all have the
        // full length of the extension.
        spellings = std::move(next);
    }
    return spellings;
}

// Guards the table itself: a kind added to the range below kFileKindCount without a name in the
// table fails here, instead of being silently passed over by the next test.
TEST(FileKindTest, EveryKindHasItsNames)
{
    for (int kind = 0; kind < kFileKindCount; ++kind) {
        SCOPED_TRACE(kind);
        // The plain kind is let through because the table holds no plain names; those are in the
        // later tests.
        const bool named = kind == kKindPlain || std::any_of(std::begin(kNamesOfEveryKind), std::end(kNamesOfEveryKind),
                                                             [&](const Named& n) { return n.kind == kind; });
        EXPECT_TRUE(named) << "no name of this kind below";
    }
}

TEST(FileKindTest, EveryNameInEveryLetterCaseGivesItsKind)
{
    for (const auto& [name, kind] : kNamesOfEveryKind) {
        // Names in the table must contain a dot, as the position found here is used unchecked. The
        // second part keeps the dot: "notes.txt" splits into "notes" and ".txt".
        const std::string::size_type dot = name.rfind('.');
        const std::string stem = name.substr(0, dot);
        for (const std::string& spelling : EveryLetterCase(name.substr(dot))) {
            // For ".TXT" the four names are "notes.TXT", ".TXT", "a.b.TXT" and "..TXT", so neither
            // a missing stem nor an earlier dot may change the kind.
            for (const std::string& spelled : {stem + spelling, spelling, "a.b" + spelling, "." + spelling}) {
                SCOPED_TRACE(spelled);
                EXPECT_EQ(GetFileKind(spelled, CodePage::Auto()), kind);
            }
        }
        // One letter more after the extension makes another one, which no kind has.
        for (const std::string& longer : {name + "x", name + "X", name + "1", name + "~", name + "."}) {
            SCOPED_TRACE(longer);
            // The added characters must not complete another known extension. An "f" would not do
            // here, as "scan.tif" would become "scan.tiff", which is still a picture. The added
            // dot leaves nothing after the last dot.
            EXPECT_EQ(GetFileKind(longer, CodePage::Auto()), kKindPlain);
        }
    }
}

TEST(FileKindTest, NearMissesGiveTheirOwnKindOrNone)
{
    // Each row holds its own expected kind, because a shortened spelling may be valid in its own
    // right: "scan.tiff" less one letter is a picture, while "scan.tif" less one letter is plain.
    const Named cases[] = {
        // A letter short, or one too many, or one changed.
        {"notes.tx", kKindPlain},      {"notes.text", kKindPlain},   {"notes.xt", kKindPlain},
        {"setup.ex", kKindPlain},      {"setup.xe", kKindPlain},     {"setup.exx", kKindPlain},
        {"photo.jpe", kKindPlain},     {"photo.peg", kKindPlain},    {"photo.jp", kKindPlain},
        {"icon.pn", kKindPlain},       {"icon.pngg", kKindPlain},    {"icon.xpng", kKindPlain},
        {"song.mp4", kKindPlain},      {"song.mp", kKindPlain},      {"song.p3", kKindPlain},
        {"playlist.m3u8", kKindPlain}, {"clip.wm", kKindPlain},      {"scan.tifff", kKindPlain},
        {"scan.ti", kKindPlain},       {"loop.ai", kKindPlain},      {"loop.aifff", kKindPlain},
        // Where the shorter spelling is an extension of its own.
        {"scan.tif", kKindPicture},    {"loop.aif", kKindSound},     {"image.iff", kKindPicture},
        // Neighbours that the list shows as plain files.
        {"photo.webp", kKindPlain},    {"song.flac", kKindPlain},    {"archive.zip", kKindPlain},
        {"notes.doc", kKindPlain},     {"setup.msi", kKindPlain},    {"photo.bmp", kKindPlain},
        // The extension without its dot, or a dot elsewhere.
        {"notestxt", kKindPlain},      {"notes_txt", kKindPlain},    {"notes.t.xt", kKindPlain},
    };
    for (const Named& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileKind(c.name, CodePage::Auto()), c.kind);
    }
}

TEST(FileKindTest, OnlyTheWholeLastExtensionCounts)
{
    struct Case {
        const char* name;
        int kind;
    };
    // The text after the last dot has to match to its end: "a.txt " fails on the trailing space
    // and "a.txt\b" on the backslash and letter, while a space before the dot, as in "a .txt",
    // does no harm.
    const Case cases[] = {
        {"photo.jpg", kKindPicture},    {"SETUP.Exe", kKindProgram}, {"readme.txt.bak", kKindPlain},
        {"archive.tar.gz", kKindPlain}, {"song.mp4", kKindPlain},    {"README", kKindPlain},
        {"file.", kKindPlain},          {".nfo", kKindText},         {"", kKindPlain},
        {"a.txt\\b", kKindPlain},       {"a.txt ", kKindPlain},      {"a .txt", kKindText},
        {"txt", kKindPlain},            {"a.bak.TXT", kKindText},    {"a..txt", kKindText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileKind(c.name, CodePage::Auto()), c.kind);
    }
}

TEST(FileKindTest, DotInsideADoubleByteCharacterIsNoExtension)
{
    const CodePage cp932 = CodePage::FromName("CP932");
    // "\x81\x2E" ends with the value of '.' but is one CP932 character.
    EXPECT_EQ(GetFileKind("a\x81\x2Etxt", CodePage::Auto()), kKindText);
    // The same bytes as above give another kind: here 0x81 takes the following 0x2E with it, so no
    // dot is left in the name.
    EXPECT_EQ(GetFileKind("a\x81\x2Etxt", cp932), kKindPlain);
    // The only dot left is the one before "log", and what follows it runs on to the end of the
    // name, so it is not the log extension.
    EXPECT_EQ(GetFileKind("a.log\x81\x2Etxt", cp932), kKindPlain);
    // The pair 0x83 0x5C ends in the value of a backslash. It must be passed over as a whole, so
    // that the real dot after it still counts.
    EXPECT_EQ(GetFileKind("\x83\x5C.TXT", cp932), kKindText);
    // A trail byte 't' after a lead byte is not upper-cased into ".TXT".
    EXPECT_EQ(GetFileKind("a.\x81txt", cp932), kKindPlain);
}

} // namespace
} // namespace vantrel
