// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class QSettings;

namespace vantrel {

/// A code page the View menu offers for the names stored in archives.
struct NameEncoding {
    const char* menuText;
    const char* codePage; ///< as CodePage::FromName takes it
    const char* prompt;   ///< the status bar's text while the item is highlighted
};

/// The offered code pages, in menu order; the first is the default.
std::span<const NameEncoding> NameEncodings();

/// The code pages chosen by hand in View > Name Encoding, each for the archive
/// it was chosen for, so that a page that suits one archive never sticks to the
/// next: the newest first, as many as the recent-file list holds. The paths are
/// the archives' resolved paths, kept as bytes.
class HandChosenEncodings {
public:
    explicit HandChosenEncodings(int capacity) : m_nCapacity(capacity) {}

    /// The page chosen for the archive at `path`, as CodePage::FromName takes it.
    std::optional<std::string> PageFor(const std::string& path) const;
    /// Remembers `page` for `path`, first; Automatic ("auto") forgets the path,
    /// so that the archive is read as any other again.
    void Choose(const std::string& path, const std::string& page);

    /// The settings' group "Name Encodings": Archive1..N (bytes) with Page1..N.
    void Read(QSettings& settings);
    void Write(QSettings& settings) const;

private:
    int m_nCapacity;
    std::vector<std::pair<std::string, std::string>> m_entries; ///< path and page, newest first
};

} // namespace vantrel
