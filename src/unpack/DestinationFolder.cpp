// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/DestinationFolder.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "base/Error.h"
#include "unpack/FolderWalk.h"
#include "unpack/StoredFileCopy.h"

namespace vantrel {

namespace {

/// Held directories must leave the archive, the new file and whatever else the
/// program has open room under the descriptor limit.
std::size_t HeldDirectoriesAllowed()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return DestinationFolder::kHeldDirectories;
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 4), 1,
                                   DestinationFolder::kHeldDirectories);
}

std::string WithSeparator(const std::string& target)
{
    std::string out = target.empty() ? std::string(".") : target;
    if (out.back() != '/')
        out.push_back('/');
    return out;
}

/// The folders of `below` as the walk takes them: without empty and "." pieces,
/// each followed by '/', so that one folder has one key however it was spelt.
std::string Normalized(std::string_view below)
{
    std::string out;
    out.reserve(below.size());
    for (std::size_t start = 0; start < below.size();) {
        std::size_t end = below.find('/', start);
        if (end == std::string_view::npos)
            end = below.size();
        const std::string_view piece = below.substr(start, end - start);
        start = end + 1;
        if (piece.empty() || piece == ".")
            continue;
        out.append(piece);
        out.push_back('/');
    }
    return out;
}

} // namespace

DestinationFolder::DestinationFolder(std::string target)
    : m_target(std::move(target)), m_prefix(WithSeparator(m_target)), m_capacity(HeldDirectoriesAllowed())
{
}

bool DestinationFolder::BelowFailed(std::string_view below) const
{
    if (m_failed.empty())
        return false;
    for (std::size_t slash = below.find('/'); slash != std::string_view::npos; slash = below.find('/', slash + 1))
        if (m_failed.contains(std::string(below.substr(0, slash + 1))))
            return true;
    return false;
}

DestinationFolder::Entering DestinationFolder::Enter(const std::string& dir)
{
    if (!dir.starts_with(m_prefix))
        throw std::logic_error("a folder outside the unpack's target: " + dir);
    ++m_uses;
    if (m_fd >= 0 && dir == m_dir) {
        m_heldEntered->second.lastUse = m_uses;
        return {};
    }
    m_fd = -1;
    m_dir = dir;
    const std::string below = Normalized(std::string_view(dir).substr(m_prefix.size()));
    if (const auto it = m_held.find(below); it != m_held.end()) {
        it->second.lastUse = m_uses;
        m_fd = it->second.fd->Get();
        m_heldEntered = it;
        return {};
    }
    if (m_targetFailed || BelowFailed(below))
        return {Entered::BelowFailed, {}};
    if (!m_targetFd) {
        // Once the target has been opened, what is at its name later is
        // judged by what was there then.
        const bool first = !m_targetOpened;
        m_targetOpened = true;
        if (first)
            m_targetIsLink = TargetIsLink(m_target);
        try {
            m_targetFd = OpenTarget(m_target, first || m_targetIsLink);
        } catch (const FileError& error) {
            m_targetFailed = first || error.SysErrno() != ENOENT;
            throw;
        }
    }
    Walked walked;
    try {
        walked = WalkFromTarget(below);
    } catch (const FileError& error) {
        // The error names the piece that could not be made; the pieces below
        // it are never reached. A folder that went missing meanwhile is no
        // lasting cause: the next file tries again.
        const std::string& failed = error.Path();
        if (error.SysErrno() != ENOENT)
            m_failed.insert(failed.size() > m_prefix.size() && failed.starts_with(m_prefix)
                                ? Normalized(std::string_view(failed).substr(m_prefix.size()))
                                : below);
        throw;
    }
    if (!walked.fd)
        return {Entered::ThroughLink, walked.link};
    // The target's own descriptor counts among those held.
    if (!m_held.empty() && m_held.size() + 1 >= m_capacity)
        CloseLeastRecent();
    m_fd = walked.fd.Get();
    m_heldEntered = m_held.emplace(below, Held{std::make_shared<OwnedFd>(std::move(walked.fd)), m_uses}).first;
    ++m_walks;
    return {};
}

bool DestinationFolder::TargetRemoved() const
{
    struct stat st {};
    return ::fstat(m_targetFd.Get(), &st) == 0 && st.st_nlink == 0;
}

Walked DestinationFolder::WalkFromTarget(const std::string& below)
{
    for (bool again = true;; again = false) {
        // A target that was removed takes nothing any more. It is the user's
        // choice, opened again by its path; but a link put in its place is
        // not, unless the user chose a link. A target gone missing again
        // meanwhile is no lasting cause: the next file tries again.
        if (TargetRemoved()) {
            m_held.clear();
            m_fd = -1;
            m_targetFd.Reset();
            try {
                m_targetFd = OpenTarget(m_target, m_targetIsLink);
            } catch (const FileError& error) {
                m_targetFailed = error.SysErrno() != ENOENT;
                throw;
            }
        }
        try {
            return WalkBelow(m_targetFd.Get(), below, m_prefix);
        } catch (const FileError& error) {
            if (!again || error.SysErrno() != ENOENT || !TargetRemoved())
                throw;
        }
    }
}

bool DestinationFolder::Forget(const std::string& dir)
{
    if (!dir.starts_with(m_prefix))
        return false;
    const auto it = m_held.find(Normalized(std::string_view(dir).substr(m_prefix.size())));
    if (it == m_held.end())
        return false;
    if (it->second.fd->Get() == m_fd)
        m_fd = -1;
    m_held.erase(it);
    return true;
}

void DestinationFolder::CloseLeastRecent()
{
    const auto oldest = std::min_element(m_held.begin(), m_held.end(), [](const auto& a, const auto& b) {
        return a.second.lastUse < b.second.lastUse;
    });
    m_held.erase(oldest);
}

std::string DestinationFolder::NameInEntered(const std::string& destination) const
{
    const bool inDir = m_fd >= 0 && destination.size() > m_dir.size() && destination.starts_with(m_dir) &&
                       destination.find('/', m_dir.size()) == std::string::npos;
    if (!inDir)
        throw std::logic_error("a file outside the entered folder: " + destination);
    return destination.substr(m_dir.size());
}

CopyOutcome DestinationFolder::Copy(const LoadedArchive& archive, const StoredRange& range,
                                    const std::string& destination, std::string_view entryName, Overwrite overwrite,
                                    DestinationNames* names, const FileIdentity* replacing,
                                    std::optional<File> writtenAhead)
{
    return CopyStoredFileAt(archive, range, m_fd, NameInEntered(destination), destination, entryName,
                            CopyMethod::Kernel, overwrite, names, replacing, std::move(writtenAhead));
}

std::shared_ptr<const OwnedFd> DestinationFolder::EnteredDescriptor() const
{
    if (m_fd < 0)
        return nullptr;
    return m_heldEntered->second.fd;
}

std::shared_ptr<const OwnedFd> DestinationFolder::HeldDescriptor(const std::string& dir) const
{
    if (m_fd >= 0 && dir == m_dir)
        return m_heldEntered->second.fd;
    if (!dir.starts_with(m_prefix))
        return nullptr;
    const auto it = m_held.find(Normalized(std::string_view(dir).substr(m_prefix.size())));
    return it == m_held.end() ? nullptr : it->second.fd;
}

std::optional<StandingFile> DestinationFolder::Look(const std::string& destination) const
{
    struct stat st {};
    if (::fstatat(m_fd, NameInEntered(destination).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw FileError(FileError::CauseFromErrno(errno), "create", destination, errno);
    }
    StandingFile standing;
    standing.identity = IdentityOfStat(st);
    standing.kind = S_ISREG(st.st_mode)   ? StandingFile::Kind::File
                    : S_ISLNK(st.st_mode) ? StandingFile::Kind::Link
                    : S_ISDIR(st.st_mode) ? StandingFile::Kind::Directory
                                          : StandingFile::Kind::Other;
    return standing;
}

} // namespace vantrel
