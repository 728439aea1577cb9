// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileIdentity.h"
#include "catalog/FileRecord.h"
#include "encodings/CodePage.h"

namespace vantrel {

/// The in-memory directory of the open archive. Only the directory reader
/// writes it; everything else reads the public lists.
///
/// Folder paths are stored names' parts up to and including their last
/// backslash (docs\img\), the top level being "". They are compared byte for
/// byte, so case matters.
struct Catalog {
    Catalog() = default;
    // The folder index points into m_folderList: a copy would point into the original.
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    std::vector<FileRecord> m_fileList;   ///< directory order: record k is entry k (NumberOf)
    std::deque<std::string> m_folderList; ///< distinct folder paths, order of first occurrence
    std::int32_t m_nFileCount = 0;        ///< the header's entry count, as stored
    std::int32_t m_nDataStart = 0;        ///< offset of the data area in the archive file
    /// The archive file as it was when the directory was read: the positions hold
    /// for that file only, so every unpack checks it before copying.
    FileIdentity m_archiveIdentity;
    /// The code page the names were split in: the one given to the reader, or the
    /// one Automatic chose for this archive's names. Automatic while nothing was read.
    CodePage m_codePage = CodePage::Auto();

    /// Removes every record and folder path, zeroes both numbers and the identity
    /// and makes the code page Automatic again.
    void Clear();

    /// Exchanges everything with `other`. The folder indexes go with their lists:
    /// exchanging two deques moves none of their strings, so the keys still view them.
    void Swap(Catalog& other) noexcept;

    /// The position of the folder path equal to `path`, or empty.
    FolderPos FindFolder(std::string_view path) const;

    /// FindFolder, appending `path` to m_folderList when it is not there yet.
    std::uint32_t AddFolder(std::string_view path);

    /// The hash the folder index places `path` by. A reader that looks ahead
    /// works it out once and hands it to the calls below, which take nothing
    /// else for a path's hash.
    static std::size_t FolderHash(std::string_view path);
    /// FindFolder and AddFolder with `hash` = FolderHash(path) worked out already.
    FolderPos FindFolder(std::string_view path, std::size_t hash) const { return Find(path, hash); }
    std::uint32_t AddFolder(std::string_view path, std::size_t hash);

    /// Hints for a lookup of the folder of `hash` that is to come, a few
    /// records ahead: with the records of many folders in no order, each
    /// lookup would otherwise wait for memory twice, for the index's place and
    /// for the path there. FetchPlaceAhead asks for the place; FetchPathAhead,
    /// once the place has had time to arrive, for the path of the first folder
    /// there with the same hash. Neither changes anything or reads more than
    /// the lookup will, and a hint made stale by a folder added meanwhile only
    /// costs what it would have saved.
    void FetchPlaceAhead(std::size_t hash) const;
    void FetchPathAhead(std::size_t hash) const;

    /// Takes the folder list out and leaves the catalog without folders, and
    /// everything else as it is: the records and their names, the numbers, the
    /// identity and the page. The records' posFolder then index the list
    /// returned until the caller sets each again through AddFolder; the reader
    /// does so when a page chosen after the reading splits the names elsewhere.
    std::deque<std::string> TakeFolders();

    /// The bytes of every record's strName, in a few large blocks rather than a
    /// string each: a million records then cost a million eight-byte references.
    NameArena m_names;

    /// A record's strName: the stored name after its last backslash (bytes).
    std::string_view NameOf(const FileRecord& record) const { return m_names.View(record.strName); }

    /// A record's zero-based index in the directory, which is its place in
    /// m_fileList; only for a record of this catalog's list, not a copy.
    std::int32_t NumberOf(const FileRecord& record) const
    {
        return static_cast<std::int32_t>(&record - m_fileList.data());
    }

    /// True for a record at the archive's top level: in the folder "" or in no
    /// folder at all (\readme.txt), with a name (a stored name of a lone
    /// backslash names no file).
    bool IsTopLevel(const FileRecord& record) const
    {
        return (!record.posFolder || m_folderList[*record.posFolder].empty()) && !m_names.View(record.strName).empty();
    }

    /// Tells this catalog's contents apart from what it held before: a new
    /// value at every Clear and Swap, never the same for two contents in one
    /// run, so that what was made from an archive's records can see that they
    /// are gone.
    std::uint64_t Stamp() const { return m_nStamp; }

    /// The folder path of a record, or nullptr for a record without a folder.
    const std::string* FolderPathOf(const FileRecord& record) const
    {
        return record.posFolder ? &m_folderList[*record.posFolder] : nullptr;
    }

private:
    /// One place of the folder index: the low 32 bits of a folder path's hash
    /// beside its position in m_folderList plus one (0: the place is free).
    /// Eight bytes, so that a lookup reads one cache line of the table and the
    /// path's own bytes only when the hash matches; a hundred thousand folders
    /// take 2 MiB of places.
    struct FolderSlot {
        std::uint32_t hash = 0;
        std::uint32_t positionPlusOne = 0;
    };
    FolderPos Find(std::string_view path, std::size_t hash) const;
    void Insert(std::size_t hash, std::uint32_t position);

    // Open addressing with linear probing over a power-of-two number of places,
    // at most half of them taken; empty while there are no folders.
    std::vector<FolderSlot> m_folderIndex;
    std::uint64_t m_nStamp = NextStamp();

    static std::uint64_t NextStamp();
};

} // namespace vantrel
