// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::bench {

/// The archives the benchmarks run on, generated rather than stored:
///   "load":      1,000,000 entries of 0..64 bytes in 10,000 folders; the first
///                folder holds 100,000 of them, the others about 90 each
///   "load-100k", "load-10k": the same shape at a tenth and a hundredth
///   "load-10m":  10,000,000 entries of 0..64 bytes in 100,000 folders, the
///                first holding 1,000,000; "load-10m-shuffled" the same with
///                the records in a fixed shuffled order; "load-10m-10k" in
///                10,000 folders
///   "small":     10,000 files of 0..8 KiB in 100 folders (100 each)
///   "small-shuffled": the same files, their records shuffled across the
///                folders, as an archive packed from a file list has them
///   "three":     three entries of 0..64 bytes in one folder (the window's own start)
///   "big":       one file of 1 GiB ("big-128m": of 128 MiB, for a quick run)
///   "load-cp932": the shape of "load" with Japanese names in CP932
///                (データNNN\画像NNN\ソフトNNNNNNN.dat), whose ソ has a trail
///                byte of '\': Automatic's costliest case, every name to detect
///                and to split again
/// Contents are pseudo-random bytes, the same for every run.
struct BenchLayout {
    std::string name;
    std::int32_t entries = 0;
    std::int32_t folders = 1;
    std::int32_t minSize = 0;
    std::int32_t maxSize = 0;
    std::int32_t firstFolderEntries = 0; ///< entries of folder 0; the rest share the others evenly
    std::vector<std::int32_t> order;     ///< the file of each record; empty: record k is file k

    /// The file (k of the functions below) that record `record` holds.
    std::int32_t FileAt(std::int32_t record) const
    {
        return order.empty() ? record : order[static_cast<std::size_t>(record)];
    }
    bool japanese = false;               ///< names in CP932 instead of ASCII

    static BenchLayout Named(std::string_view name); ///< throws std::invalid_argument

    std::int32_t FolderOf(std::int32_t k) const;  ///< 0 .. folders - 1, ascending with k (file k)
    std::string StoredName(std::int32_t k) const; ///< folder path with '\', then the name
    std::int32_t Size(std::int32_t k) const;
};

/// Streams the layout's archive to `path` with the archive writer: the directory,
/// then the data, so that a million entries or a gigabyte never sit in memory.
void WriteBenchArchive(const BenchLayout& layout, const std::string& path);

/// Writes the same files as an uncompressed tar (ustar): the same paths with '/',
/// the same bytes, with a directory entry before each folder's first file.
void WriteBenchTar(const BenchLayout& layout, const std::string& path);

/// Writes the same files as a directory tree below `dir` ('\' becomes '/'), so
/// that other archivers can be given exactly the same paths and bytes.
void WriteBenchTree(const BenchLayout& layout, const std::string& dir);

} // namespace vantrel::bench
