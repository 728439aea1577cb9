// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace vantrel {

/// Base of the errors the core throws: each names the file it concerns.
class Error : public std::runtime_error {
public:
    Error(const std::string& message, std::string path)
        : std::runtime_error(message), m_path(std::move(path)) {}
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

/// A file could not be opened, read, written or positioned.
class FileError : public Error {
public:
    enum class Cause { Generic, FileNotFound, BadPath, AccessDenied, TooManyOpenFiles,
                       DiskFull, BadSeek, HardIO, NotRegularFile, Changed };

    /// `operation` reads as a verb phrase: "open", "read from", "create", "write to", "seek in".
    /// `sysErrno` is the errno value behind it, 0 when there is none.
    FileError(Cause cause, const std::string& operation, const std::string& path, int sysErrno);

    Cause GetCause() const { return m_cause; }
    /// The errno value behind it, 0 when there is none.
    int SysErrno() const { return m_errno; }

    static Cause CauseFromErrno(int sysErrno);

    /// The file is no longer the one that was read (replaced, shortened or
    /// rewritten): what was learnt from it holds no more. The message reads:
    /// `"<path>" has changed since it was opened; open it again.`
    static FileError ChangedSinceOpened(const std::string& path);

private:
    Cause m_cause;
    int m_errno = 0;
};

/// The content of an archive contradicts itself or ends too early.
class FormatError : public Error {
public:
    /// The message reads: `"<path>" is damaged: <what>.`
    FormatError(const std::string& path, const std::string& what);

    /// The file cannot hold the directory it begins with, so it is most likely
    /// no snarv archive at all (the format has no signature to tell). The
    /// message is two lines: `"<path>" is not a snarv archive (or is damaged).`
    /// and then `detail`, a sentence of the reader's.
    static FormatError NotAnArchive(const std::string& path, const std::string& detail);

    /// True for NotAnArchive: nothing read from the file may be shown as an
    /// archive's directory.
    bool IsNotAnArchive() const { return !m_detail.empty(); }
    /// NotAnArchive's detail, the message's second line; empty otherwise.
    const std::string& Detail() const { return m_detail; }
    /// The message's first line, which names the file: all of it but the detail.
    std::string Headline() const;

private:
    FormatError(const std::string& message, const std::string& path, std::string detail)
        : Error(message, path), m_detail(std::move(detail))
    {
    }

    std::string m_detail;
};

} // namespace vantrel
