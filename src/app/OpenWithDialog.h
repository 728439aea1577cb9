// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include <QDialog>
#include <QMimeType>

#include "desktop/MimeApplications.h"

class QListWidget;
class QPushButton;

namespace vantrel {

/// "Open With...": the applications the desktop associates with the file's
/// type, its default first, and then every other application, one to choose.
class OpenWithDialog : public QDialog {
    Q_OBJECT
public:
    /// `what` names the file (or says how many) in the prompt.
    OpenWithDialog(const MimeApplications& applications, const QMimeType& type, const QString& what, QWidget* parent);

    /// The application chosen; null before OK.
    const DesktopEntry* Chosen() const { return m_chosen; }

private:
    void OnSelectionChanged();

    QListWidget* m_list = nullptr;
    QPushButton* m_open = nullptr;
    std::vector<const DesktopEntry*> m_rows; ///< per list row; null for the section headings
    const DesktopEntry* m_chosen = nullptr;
};

/// The type's own name and then those it derives from, as the applications
/// lists are searched.
std::vector<std::string> TypeAndAncestors(const QMimeType& type);

/// Starts `application` on `paths` (absolute), detached and without a shell,
/// one process per file where its Exec line takes one file. Returns what went
/// wrong, empty when every process started.
QString StartApplication(const DesktopEntry& application, const std::vector<std::string>& paths);

} // namespace vantrel
