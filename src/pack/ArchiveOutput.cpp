// SPDX-License-Identifier: GPL-3.0-or-later
#include "pack/ArchiveOutput.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Error.h"

namespace vantrel {

namespace {

// Prepares the place a pack writes to and puts the finished archive there. The constructor
// inspects the target and records the file that must stay out of the pack, Out() creates the
// output on first use, and Complete() finishes it. A replaced file's mode passes from the
// constructor to Out() through m_replacedMode.
FileIdentity IdentityOf(const struct stat& st)
{
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.inode = static_cast<std::uint64_t>(st.st_ino);
    return identity;
}

} // namespace

ArchiveOutput::ArchiveOutput(std::string path) : m_path(std::move(path))
{
    struct stat st {};
    if (ToStandardOutput()) {
        // Output redirected to a regular file may lie inside the tree being packed; a pipe or
        // terminal holds no such file.
        if (::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode))
            m_notToPack.push_back(IdentityOf(st));
        return;
    }
    if (::lstat(m_path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw FileError(FileError::Cause::BadPath, "write the archive to", m_path, EISDIR);
        if (S_ISREG(st.st_mode)) {
            m_notToPack.push_back(IdentityOf(st));
            m_replacedMode = static_cast<unsigned>(st.st_mode & 07777);
        }
    } else if (errno != ENOENT) {
        throw FileError(FileError::CauseFromErrno(errno), "write the archive to", m_path, errno);
    }
}

File& ArchiveOutput::Out()
{
    if (ToStandardOutput()) {
        if (!m_stdout)
            m_stdout.emplace(File::Duplicate(STDOUT_FILENO, "standard output"));
        return *m_stdout;
    }
    if (!m_pending) {
        // No archive is being read at the name: the identity of none.
        std::variant<PendingFile, LeftStanding> made =
            CreateDestinationFile(AT_FDCWD, m_path, m_path, FileIdentity{}, Overwrite::Replace);
        // fchmod comes after creation because, unlike a creation mode, it ignores the umask: a
        // replaced 0660 stays 0660.
        m_pending.emplace(std::move(std::get<PendingFile>(made)));
        if (m_replacedMode && ::fchmod(m_pending->Out().Descriptor(), static_cast<mode_t>(*m_replacedMode)) != 0)
            throw FileError(FileError::CauseFromErrno(errno), "set the permissions of", m_path, errno);
    }
    return m_pending->Out();
}

void ArchiveOutput::Complete()
{
    if (ToStandardOutput()) {
        if (m_stdout)
            m_stdout->Close();
        return;
    }
    // Creates the file even if nothing asked for it before, so that m_pending holds a value below.
    Out();
    m_pending->Name();
}

} // namespace vantrel
