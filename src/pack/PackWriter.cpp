// SPDX-License-Identifier: GPL-3.0-or-later
#include "pack/PackWriter.h"

#include <cerrno>
#include <deque>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/ArchiveWriter.h"
#include "base/AheadWork.h"
#include "base/Error.h"
#include "unpack/CopyStop.h"

namespace vantrel {

namespace {

[[noreturn]] void Fail(const std::string& operation, const std::string& shown, int sysErrno)
{
    throw FileError(FileError::CauseFromErrno(sysErrno), operation, shown, sysErrno);
}

/// The bytes of one file being packed.
class DiskSource final : public ByteSource {
public:
    DiskSource(OwnedFd fd, std::string shown) : m_fd(std::move(fd)), m_shown(std::move(shown)) {}

    std::size_t Read(char* buffer, std::size_t size) override
    {
        for (;;) {
            if (const int signalNumber = CopyStopSignal())
                throw CopyStopped(m_shown, signalNumber);
            const ssize_t got = ::read(m_fd.Get(), buffer, size);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                Fail("read from", m_shown, errno);
        }
    }

private:
    OwnedFd m_fd;
    std::string m_shown;
};

// Enough files ahead that the threads never wait for the next; few and small
// enough that what is read ahead never takes much memory.
constexpr std::size_t kFilesAhead = 64;
constexpr std::int64_t kLargestReadAhead = 1 << 20;
constexpr std::int64_t kBytesAhead = std::int64_t{16} << 20;

constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

/// `st` is of the file the walk found: a regular file of its device and inode.
bool IsTheFileFound(const struct stat& st, const DiskItem& item)
{
    return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_dev) == item.device &&
           static_cast<std::uint64_t>(st.st_ino) == item.inode;
}

/// Opens the files of a pack one after the other, keeping the folder of the
/// last one open: the files of a folder mostly follow each other.
class FileOpener {
public:
    explicit FileOpener(const PackTree& tree) : m_tree(tree) {}

    /// The folder of `item`, below its PATH's folder, opened without
    /// following a link on the way; shared, so that it stays open for whoever
    /// holds it after the opener has gone on to another. None for a PATH that
    /// is a file.
    std::shared_ptr<const OwnedFd> FolderOf(const DiskItem& item, const std::string& shown)
    {
        const PackOperand& operand = m_tree.operands[item.operand];
        if (!operand.folder)
            return nullptr;
        const std::string folder = FolderPart(item);
        if (!m_folder || m_folderOperand != item.operand || m_folderPath != folder) {
            m_folder = std::make_shared<const OwnedFd>(OpenFolderBelow(operand.folder.Get(), folder, shown));
            m_folderOperand = item.operand;
            m_folderPath = folder;
        }
        return m_folder;
    }

    OwnedFd Open(const DiskItem& item, const std::string& shown)
    {
        OwnedFd fd;
        if (const std::shared_ptr<const OwnedFd> folder = FolderOf(item, shown)) {
            // Never a link, and never waiting on a FIFO put in the file's place.
            fd = OwnedFd(::openat(folder->Get(), NamePart(item).c_str(), kOpenFlags));
        } else {
            // A PATH that is a file: the user's name, a link there followed.
            const std::string path = m_tree.shownPrefix.empty() ? item.path : m_tree.shownPrefix + item.path;
            fd = OwnedFd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        }
        if (!fd)
            Fail("open", shown, errno);
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0)
            Fail("look at", shown, errno);
        if (!IsTheFileFound(st, item))
            throw Error("\"" + shown + "\" was replaced while it was being packed", shown);
        return fd;
    }

    static std::string FolderPart(const DiskItem& item)
    {
        const std::size_t slash = item.below.rfind('/');
        return slash == std::string::npos ? std::string() : item.below.substr(0, slash);
    }
    static std::string NamePart(const DiskItem& item)
    {
        const std::size_t slash = item.below.rfind('/');
        return slash == std::string::npos ? item.below : item.below.substr(slash + 1);
    }

private:
    const PackTree& m_tree;
    std::shared_ptr<const OwnedFd> m_folder;
    std::size_t m_folderOperand = 0;
    std::string m_folderPath;
};

/// A file's bytes read ahead of its turn, once the reading has run: all of
/// them, from the file the walk found, with nothing after them; or nothing.
struct ReadAhead {
    std::optional<std::string> bytes;
};

/// Reads `item` (`size` bytes) in `folder` into `into`, leaving it empty
/// wherever anything differs from what the walk found: the pack then reads
/// the file in its turn and says what.
void ReadWholeFile(const OwnedFd& folder, const std::string& name, const DiskItem& item, ReadAhead& into) noexcept
{
    try {
        const OwnedFd fd(::openat(folder.Get(), name.c_str(), kOpenFlags));
        struct stat st {};
        if (!fd || ::fstat(fd.Get(), &st) != 0 || !IsTheFileFound(st, item))
            return;
        const auto size = static_cast<std::size_t>(item.size);
        // One byte more tells a file that has grown since the walk.
        std::string bytes(size + 1, '\0');
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (got != size)
            return;
        bytes.resize(size);
        into.bytes.emplace(std::move(bytes));
    } catch (...) {
    }
}

/// The files of a pack read ahead of their turn by a few threads, so that
/// the pack only writes them in its order.
class FilesAhead {
public:
    FilesAhead(const PackTree& tree, const PackPlan& plan) : m_tree(tree), m_plan(plan), m_opener(tree) {}

    /// Reads ahead the files of the entries after `entry`, as far as allowed.
    void After(std::size_t entry)
    {
        if (m_threadsHere == 0)
            return;
        if (m_next <= entry)
            m_next = entry + 1;
        while (m_next < m_plan.entries.size() && m_next <= entry + kFilesAhead && m_bytes < kBytesAhead) {
            Submit(m_next);
            ++m_next;
        }
    }

    /// The bytes of `entry`'s file read ahead, or none: it is read in its turn.
    std::optional<std::string> Take(std::size_t entry)
    {
        while (!m_ahead.empty() && m_ahead.front().entry < entry)
            Drop();
        if (m_ahead.empty() || m_ahead.front().entry != entry)
            return std::nullopt;
        Pending pending = std::move(m_ahead.front());
        m_ahead.pop_front();
        m_bytes -= pending.size;
        if (!m_work->Finish(*pending.piece) || !pending.read->bytes)
            return std::nullopt;
        std::optional<std::string> bytes;
        bytes.emplace(std::move(*pending.read->bytes));
        return bytes;
    }

private:
    struct Pending {
        std::size_t entry = 0;
        std::int64_t size = 0;
        std::shared_ptr<ReadAhead> read;
        std::shared_ptr<AheadWork::Piece> piece;
    };

    void Submit(std::size_t entry)
    {
        const PlannedEntry& planned = m_plan.entries[entry];
        if (!planned.item)
            return;
        const DiskItem& item = m_tree.items[*planned.item];
        if (item.size < 0 || item.size > kLargestReadAhead)
            return;
        std::shared_ptr<const OwnedFd> folder;
        try {
            folder = m_opener.FolderOf(item, m_tree.shownPrefix + item.path);
        } catch (const Error&) {
            // Told in its turn, where one by one it would be.
            return;
        }
        if (!folder)
            return;
        if (!m_work) {
            m_work = std::make_unique<AheadWork>(m_threadsHere);
            if (m_work->Threads() == 0) {
                m_threadsHere = 0;
                return;
            }
        }
        auto read = std::make_shared<ReadAhead>();
        auto piece = m_work->Start([read, folder, name = FileOpener::NamePart(item), &item] {
            ReadWholeFile(*folder, name, item, *read);
        });
        m_ahead.push_back({entry, item.size, std::move(read), std::move(piece)});
        m_bytes += item.size;
    }

    void Drop()
    {
        m_work->Finish(*m_ahead.front().piece);
        m_bytes -= m_ahead.front().size;
        m_ahead.pop_front();
    }

    const PackTree& m_tree;
    const PackPlan& m_plan;
    FileOpener m_opener; ///< its own, so that the pack's keeps the folder of the file in its turn
    unsigned m_threadsHere = AheadWork::ThreadsHere();
    std::size_t m_next = 0;
    std::int64_t m_bytes = 0; ///< read ahead and not yet taken
    std::deque<Pending> m_ahead;
    std::unique_ptr<AheadWork> m_work; ///< last: its threads end before what they read into goes
};

} // namespace

void WritePack(const PackTree& tree, const PackPlan& plan, ByteSink& sink,
               const std::function<void(const std::string&)>& packed)
{
    ArchiveWriter writer(sink, static_cast<std::int64_t>(plan.entries.size()));
    for (const PlannedEntry& entry : plan.entries)
        writer.AddEntryField(entry.nameField, entry.size);
    FileOpener opener(tree);
    FilesAhead ahead(tree, plan);
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const PlannedEntry& entry = plan.entries[i];
        ahead.After(i);
        if (!entry.item) {
            writer.WriteData(std::string_view());
            continue;
        }
        const DiskItem& item = tree.items[*entry.item];
        const std::string shown = tree.shownPrefix + item.path;
        if (const std::optional<std::string> bytes = ahead.Take(i)) {
            // A stop asked for since it was read stops it here, as it would have stopped its reading.
            if (const int signalNumber = CopyStopSignal())
                throw CopyStopped(shown, signalNumber);
            writer.WriteData(*bytes);
        } else {
            DiskSource source(opener.Open(item, shown), shown);
            try {
                writer.WriteData(source);
            } catch (const EntryDataError&) {
                throw Error("\"" + shown + "\" changed its size while it was being packed", shown);
            }
        }
        if (packed)
            packed(shown);
    }
    writer.Finish();
}

} // namespace vantrel
