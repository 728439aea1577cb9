// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a seed corpus for one fuzz target, built with the archive writer (its
// raw fields for the damaged ones), so that no binary inputs need to live in
// the repository.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "FuzzPages.h"
#include "archive/ArchiveWriter.h"
#include "archive/RawArchive.h"

using vantrel::Le32;
using vantrel::RawEntryFor;

namespace {

std::string BuildArchive(const std::vector<vantrel::ArchiveFile>& files, std::string_view trailing = {})
{
    return vantrel::EncodeArchive(files) + std::string(trailing);
}

std::string BuildRawArchive(std::int32_t count, const std::vector<vantrel::RawEntry>& entries,
                            std::string_view trailing = {})
{
    return vantrel::EncodeRawArchive(count, entries, trailing);
}

std::vector<std::string> ArchiveSeeds()
{
    return {
        BuildArchive({{"a.txt", "abc"}, {"d\\b.txt", "de"}}),
        BuildArchive({{"art\\maps\\town\\y.txt", "y"}, {"art\\maps\\town\\inn\\x.txt", "x"},
                      {"art\\maps\\townhall\\z.txt", "z"}, {"art\\maps\\w.txt", "w"}}),
        BuildArchive({{"\\readme.txt", "r"}, {"\\docs\\a.txt", "a"}, {"docs\\", ""}, {"a\\\\b", "b"}}),
        BuildArchive({{"..\\x.txt", "x"}, {"a\\..\\..\\x.txt", "x"}, {"../..\\x.txt", "x"},
                      {"town\\../../x.txt", "x"}}),
        BuildArchive({{"\x83\x5C\\\x83\x5C.txt", "cp932"}, {"caf\xE9\\men\xFC.txt", "1252"}}),
        BuildRawArchive(3, {RawEntryFor("ok.txt", 1), {5, -2, "x"}}),
        BuildRawArchive(2, {{4, 6, std::string("ab\0cd\\e\0", 7)}, RawEntryFor("n", 100)}, "data"),
        Le32(0),
        Le32(-1),
        // For the extraction: replaced files, a file where a folder must go,
        // names that differ in case only, a deep path, a piece too long for the
        // file system, and a data area that ends inside the last file.
        BuildArchive({{"d\\a.txt", "first"}, {"d\\a.txt", "second"}, {"d\\e", ""}, {"docs\\x", "1"},
                      {"Docs\\x", "2"}}, "\x05"),
        BuildArchive({{"a", "file"}, {"a\\b.txt", "below"}}),
        BuildArchive({{"a\\b.txt", "below"}, {"a", "file"}}),
        BuildArchive({{std::string(40, 'd') + "\\" + std::string(40, 'e') + "\\f\\g\\h.bin", "deep"},
                      {std::string(300, 'n'), "long"}}),
        BuildRawArchive(2, {RawEntryFor("x\\ok.txt", 2), RawEntryFor("x\\cut.txt", 50)}, "okcut"),
        // The entry count's low byte picks the page (FuzzPages.h): one entry is
        // UTF-8, four CP949, whose decoder steps over A2 E8 and calls it invalid.
        BuildArchive({{"d\xFF\\a\xFE", "1"}}),
        BuildArchive({{"\xA2\xE8\\\xA2\xE8", "1"}, {"\xA2\xE8x", "2"}, {"a\\\xA2\xE8", "3"}, {"%A2%E8x", "4"}}),
        // Different stored names for one file, the same name twice, folder entries.
        BuildArchive({{"x y", "1"}, {"\\x y", "2"}, {".\\x y", "3"}, {"d\\a", "4"}, {"d/a", "5"}, {"d\\\\a", "6"},
                      {"d\\a", "7"}, {"d\\", ""}, {"e\\f\\", ""}, {"\\", ""}}, "\x04"),
    };
}

} // namespace

/// A code page selector (an index into FuzzPages.h), a stored name, 0xFF, a
/// right-clicked folder, 0xFF, and a second stored name.
std::vector<std::string> NameSeeds()
{
    using vantrel::fuzz::PageIndex;
    const auto in = [](std::string_view page) { return std::string(1, static_cast<char>(PageIndex(page))); };
    return {
        in("auto") + "docs\\img\\logo.png\xFF" + "docs\\",
        in("auto") + "art\\maps\\town\\inn\\x.txt\xFF" + "art\\maps\\town\\",
        in("CP932") + "\x83\x5C\\..\\x\xFF" + "\x83\x5C\\",
        in("CP932") + "a\\\x81/..\\x\xFF" + "a\\",
        in("UTF-8") + "town\\../../x.txt\xFF" + "town\\",
        in("auto") + "\\readme.txt",
        // Pairs that would have met on disk: bytes that do not decode, the hex
        // text itself, a character with two codes, a dot piece.
        in("UTF-8") + "d\\a\xFE\xFF" + "d\\\xFF" + "d\\a\xFD",
        in("UTF-8") + "d\\a%FE\xFF\xFF" + "d\\a\xFE",
        in("CP932") + "d\\\x87\x90\xFF\xFF" + "d\\\x81\xE0",
        in("CP949") + "d\\\xA2\xE8x\xFF\xFF" + "d\\\xA2\xE8y",
        in("CP1252") + "a\\.\\b\xFF\xFF" + "a\\b",
        in("auto") + "caf\xC3\xA9\xFF\xFF" + "caf\xE9",
        in("KOI8-R") + "\xC1\\\xC2\xFF\xFF" + "\xC1/\xC2",
    };
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make-fuzz-seeds TARGET DIR\n";
        return 2;
    }
    const std::string target = argv[1];
    std::vector<std::string> seeds = target == "destination_fuzzer" ? NameSeeds() : ArchiveSeeds();
    int n = 0;
    for (const std::string& seed : seeds) {
        std::ofstream out(std::string(argv[2]) + "/seed-" + std::to_string(n++), std::ios::binary);
        out.write(seed.data(), static_cast<std::streamsize>(seed.size()));
    }
    return 0;
}
