// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ByteStreams.h"
#include "archive/FormatLimitError.h"

namespace vantrel {

/// Writes a well-formed archive to a sink, front to back, never holding a
/// stored file's bytes: the format puts the whole directory before the data,
/// so the writer is told the number of entries first, then every entry's name
/// and size (each written at once), and then each entry's bytes in the same
/// order, streamed from a source. Every field is checked against what the
/// format holds before it is written, and each check fails as early as it can:
/// a FormatLimitError says which limit (the count at construction; a size, a
/// name or a position at the entry that breaks it). Calls out of order throw
/// std::logic_error. After an error the sink holds a partial archive.
///
/// It never goes back in the sink, so the sink may be a pipe; what it keeps is
/// each entry's size (4 bytes an entry), to hold the data to it.
///
///     ArchiveWriter writer(sink, 2);
///     writer.AddEntry("a.txt", 3);
///     writer.AddEntry("d\\b.txt", 2);
///     writer.WriteData("abc");
///     writer.WriteData(fileSource);
///     writer.Finish();
///
/// Names are bytes as they will be stored ('\' between folders); the writer
/// checks only what the format itself cannot hold, not what a name means.
class ArchiveWriter {
public:
    /// Writes the entry count. Throws FormatLimitError for more entries than
    /// the count field holds or than a directory can hold below the 32-bit
    /// positions (9 bytes each at the least), std::invalid_argument for a
    /// negative count.
    ArchiveWriter(ByteSink& sink, std::int64_t count);

    /// Writes the next directory entry. `size` is the number of bytes that
    /// WriteData will give for it.
    void AddEntry(std::string_view storedName, std::int64_t size);

    /// The same for a name field taken as it stands in another archive: its
    /// length field says `nameField.size() - 1`, and the field is written byte
    /// for byte, its last byte, a NUL inside it and what follows that included
    /// (a reader takes the bytes up to the first NUL, or all of them). Checked
    /// against the same limits; an empty field throws std::invalid_argument.
    void AddEntryField(std::string_view nameField, std::int64_t size);

    /// The bytes of the next entry, once every entry is added: exactly its
    /// size, read from `source` until it ends; a source that gives fewer or
    /// more throws EntryDataError.
    void WriteData(ByteSource& source);
    /// The same from bytes in memory.
    void WriteData(std::string_view bytes);

    /// Checks that every entry and all its bytes have been written. The
    /// sink's own end (FileSink::Close) is its owner's.
    void Finish();

    /// The data area's offset: the directory's length, known once every entry is added.
    std::int64_t DataStart() const { return m_directoryBytes; }

private:
    void ExpectData(const char* call) const;
    void CheckEntry(std::size_t nameLength, std::int64_t size) const;
    void PutEntry(std::string_view nameField, std::int64_t size);

    ByteSink& m_sink;
    std::int64_t m_count = 0;
    std::vector<std::int32_t> m_sizes; ///< of the entries added; their data is checked against them
    std::size_t m_written = 0;         ///< entries whose data is written
    std::int64_t m_directoryBytes = 4; ///< header and entries added so far
    std::int64_t m_position = 0;       ///< where the next entry's data begins, relative to the data start
    std::vector<char> m_buffer;
};

/// One file of an archive built in memory.
struct ArchiveFile {
    std::string_view storedName;
    std::string_view content;
};

/// The well-formed archive of `files` in this order, through ArchiveWriter.
std::string EncodeArchive(const std::vector<ArchiveFile>& files);

} // namespace vantrel
