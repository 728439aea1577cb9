// SPDX-License-Identifier: GPL-3.0-or-later
#include "BigArchives.h"

#include "archive/ArchiveWriter.h"

namespace vantrel::test {

namespace {

std::string Digits(std::int32_t k) { return std::to_string(k); }

} // namespace

// In the first archive entry 7042 is g7\f7042\x.txt with the content "7042"; its 100 g folders and
// 100,000 f folders make the 100,100 directories.
const BigArchive kBigArchives[2] = {
        {"100,000 folders, one file each", "HundredThousandFolders", 100000,
         [](std::int32_t k) { return "g" + Digits(k / 1000) + "\\f" + Digits(k) + "\\x.txt"; },
         [](std::int32_t k) { return Digits(k); }, 100000, 100100, "g7",
         [] {
             Tree tree;
             // These are the k for which k / 1000 is 7, the division that puts an entry under g7.
             for (std::int32_t k = 7000; k < 8000; ++k)
                 AddFile(tree, "g7/f" + Digits(k) + "/x.txt", Digits(k));
             return tree;
         }},
        {"1,000,000 entries in 1,000 folders", "MillionEntries", 1000000,
         [](std::int32_t k) { return "d" + Digits(k % 1000) + "\\e" + Digits(k); },
         [](std::int32_t k) { return std::string(k % 3 == 0 ? "" : "b"); }, 1000, 1000, "d42",
         [] {
             Tree tree;
             // Steps through the k with k % 1000 == 42: entry 42 is empty since 42 % 3 is 0, entry
             // 1042 holds "b".
             for (std::int32_t k = 42; k < 1000000; k += 1000)
                 AddFile(tree, "d42/e" + Digits(k), k % 3 == 0 ? "" : "b");
             return tree;
         }},
};

void WriteBigArchive(const std::filesystem::path& path, const BigArchive& big)
{
    FileSink sink(path.string());
    ArchiveWriter writer(sink, big.count);
    for (std::int32_t k = 0; k < big.count; ++k)
        writer.AddEntry(big.name(k), static_cast<std::int64_t>(big.content(k).size()));
    // The data follows in the order of the entries, and `content` must give the same bytes as in
    // the first pass, which declared their sizes.
    for (std::int32_t k = 0; k < big.count; ++k)
        writer.WriteData(big.content(k));
    writer.Finish();
    sink.Close();
}

} // namespace vantrel::test
