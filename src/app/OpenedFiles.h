// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include <QString>

#include "unpack/OpenedCopy.h"

class QWidget;

namespace vantrel {

/// The files opened from the list in this run: copies in the window's own folder,
/// which the application they were handed to may change. They go with that folder
/// when the window ends, an unchanged one without a word; a changed one only once
/// the user has said so (AskAboutChanged), or, at an end nobody could be asked about
/// (a signal), not at all (KeepChanged).
class OpenedFiles {
public:
    struct Entry {
        OpenedCopy copy;
        LoadedArchive archive; ///< the archive the copy came from, as it was loaded
        StoredRange range;     ///< where its bytes lie in that archive
        QString shownName;     ///< the stored name as the window showed it
    };

    void Add(Entry entry) { m_entries.push_back(std::move(entry)); }
    void Clear() { m_entries.clear(); }

    /// For each copy whose bytes were changed (IsOpenedCopyChanged), in the order
    /// they were opened, asks "NAME was changed in another program. Save it?":
    /// Save As... writes it where the user chooses in a save dialog (SaveFileAs),
    /// Discard deletes it now; Cancel, a save dialog left with Cancel, or a save
    /// that fails (one message box) ends the questions with false: the caller then
    /// keeps what it was about to end. True when every changed copy was answered.
    bool AskAboutChanged(QWidget* parent);

    /// Keeps every copy that is still changed out of the window's folder, which is
    /// about to go: each is written, under its own name, to a new folder below
    /// `keepRoot` (made when missing) and named on standard error. For an end
    /// that nobody was asked about; a copy that cannot be kept is named with the cause.
    void KeepChanged(const std::string& keepRoot);

private:
    std::vector<Entry> m_entries;
};

} // namespace vantrel
