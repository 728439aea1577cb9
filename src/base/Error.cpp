// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Error.h"

#include <cerrno>
#include <cstring>

namespace vantrel {

namespace {

std::string FileErrorMessage(FileError::Cause cause, const std::string& operation,
                             const std::string& path, int sysErrno)
{
    // This message stands alone: the operation and the errno are not used for it.
    if (cause == FileError::Cause::Changed)
        return "\"" + path + "\" has changed since it was opened; open it again.";
    // A nonzero errno decides the text whatever the cause is; the fixed reasons serve only errors
    // raised without one, such as a BadSeek with errno 0.
    std::string reason;
    if (sysErrno != 0)
        reason = std::strerror(sysErrno);
    else if (cause == FileError::Cause::BadSeek)
        reason = "the position lies before the start of the file";
    else if (cause == FileError::Cause::NotRegularFile)
        reason = "it is not a regular file";
    else
        reason = "unknown error";
    return "Could not " + operation + " \"" + path + "\": " + reason + ".";
}

} // namespace

FileError::FileError(Cause cause, const std::string& operation, const std::string& path, int sysErrno)
    : Error(FileErrorMessage(cause, operation, path, sysErrno), path), m_cause(cause), m_errno(sysErrno)
{
}

FileError FileError::ChangedSinceOpened(const std::string& path)
{
    return FileError(Cause::Changed, "read", path, 0);
}

// Groups errno values by what they mean to the caller; EFBIG counts as DiskFull, and a value not
// listed gives Generic.
FileError::Cause FileError::CauseFromErrno(int sysErrno)
{
    switch (sysErrno) {
    case ENOENT: return Cause::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EISDIR:
    case ELOOP: return Cause::BadPath;
    case EACCES:
    case EPERM:
    case EROFS: return Cause::AccessDenied;
    case EMFILE:
    case ENFILE: return Cause::TooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Cause::DiskFull;
    case EINVAL:
    case ESPIPE: return Cause::BadSeek;
    case EIO: return Cause::HardIO;
    default: return Cause::Generic;
    }
}

FormatError::FormatError(const std::string& path, const std::string& what)
    : Error("\"" + path + "\" is damaged: " + what + ".", path)
{
}

// Uses the private constructor, which takes the message as it is, without the "is damaged"
// wording. The detail must not be empty, since IsNotAnArchive goes by it.
FormatError FormatError::NotAnArchive(const std::string& path, const std::string& detail)
{
    return FormatError("\"" + path + "\" is not a snarv archive (or is damaged).\n" + detail, path, detail);
}

std::string FormatError::Headline() const
{
    const std::string message = what();
    // Cuts the detail and the one newline before it: a detail of 10 characters takes 11 off the
    // end.
    return m_detail.empty() ? message : message.substr(0, message.size() - m_detail.size() - 1);
}

} // namespace vantrel
