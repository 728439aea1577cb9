// SPDX-License-Identifier: GPL-3.0-or-later
#include "pack/PackWriter.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/ArchiveWriter.h"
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

/// Opens the files of a pack one after the other, keeping the folder of the
/// last one open: the files of a folder mostly follow each other.
class FileOpener {
public:
    explicit FileOpener(const PackTree& tree) : m_tree(tree) {}

    OwnedFd Open(const DiskItem& item, const std::string& shown)
    {
        const PackOperand& operand = m_tree.operands[item.operand];
        OwnedFd fd;
        if (!operand.folder) {
            // A PATH that is a file: the user's name, a link there followed.
            const std::string path = m_tree.shownPrefix.empty() ? item.path : m_tree.shownPrefix + item.path;
            fd = OwnedFd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        } else {
            const std::size_t slash = item.below.rfind('/');
            const std::string folder = slash == std::string::npos ? std::string() : item.below.substr(0, slash);
            const std::string name = slash == std::string::npos ? item.below : item.below.substr(slash + 1);
            if (!m_folder || m_folderOperand != item.operand || m_folderPath != folder) {
                m_folder = OpenFolderBelow(operand.folder.Get(), folder, shown);
                m_folderOperand = item.operand;
                m_folderPath = folder;
            }
            // Never a link, and never waiting on a FIFO put in the file's place.
            fd = OwnedFd(::openat(m_folder.Get(), name.c_str(),
                                  O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        }
        if (!fd)
            Fail("open", shown, errno);
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0)
            Fail("look at", shown, errno);
        if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_dev) != item.device ||
            static_cast<std::uint64_t>(st.st_ino) != item.inode)
            throw Error("\"" + shown + "\" was replaced while it was being packed", shown);
        return fd;
    }

private:
    const PackTree& m_tree;
    OwnedFd m_folder;
    std::size_t m_folderOperand = 0;
    std::string m_folderPath;
};

} // namespace

void WritePack(const PackTree& tree, const PackPlan& plan, ByteSink& sink,
               const std::function<void(const std::string&)>& packed)
{
    ArchiveWriter writer(sink, static_cast<std::int64_t>(plan.entries.size()));
    for (const PlannedEntry& entry : plan.entries)
        writer.AddEntryField(entry.nameField, entry.size);
    FileOpener opener(tree);
    for (const PlannedEntry& entry : plan.entries) {
        if (!entry.item) {
            writer.WriteData(std::string_view());
            continue;
        }
        const DiskItem& item = tree.items[*entry.item];
        const std::string shown = tree.shownPrefix + item.path;
        DiskSource source(opener.Open(item, shown), shown);
        try {
            writer.WriteData(source);
        } catch (const EntryDataError&) {
            throw Error("\"" + shown + "\" changed its size while it was being packed", shown);
        }
        if (packed)
            packed(shown);
    }
    writer.Finish();
}

} // namespace vantrel
