// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OpenedFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <sys/stat.h>
#include <unistd.h>

#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "base/Error.h"
#include "base/File.h"
#include "framework/ErrorGuard.h"

namespace vantrel {

namespace {

// Settles what happens to opened copies that another program has changed, either by asking the
// user or by saving them unasked. AskAboutChanged walks the entries, and each answer removes the
// entry, marks it as saved or ends the walk. KeepChanged is the path without questions and writes
// what still counts as changed to a new folder. Both rely on IsOpenedCopyChanged, so refreshing an
// entry's identity after a save is what keeps it from being handled twice.
enum class Answer { SaveAs, Discard, Cancel };

Answer AskAbout(QWidget* parent, const QString& shownName)
{
    QMessageBox box(QMessageBox::Question, theApp.LoadString(IDS_APP_NAME),
                    QStringLiteral("%1 was changed in another program. Save it?").arg(shownName), QMessageBox::NoButton,
                    parent);
    box.setObjectName("changedCopyBox");
    box.setInformativeText(QStringLiteral("Otherwise the change is lost: the copy that was opened from the archive "
                                          "goes with the window."));
    QPushButton* saveAs = box.addButton(QStringLiteral("Save As..."), QMessageBox::AcceptRole);
    saveAs->setObjectName("saveAsButton");
    QPushButton* discard = box.addButton(QMessageBox::Discard);
    discard->setObjectName("discardButton");
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->setObjectName("cancelButton");
    // Enter saves and Escape cancels, so neither key can throw the change away.
    box.setDefaultButton(saveAs);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == saveAs)
        return Answer::SaveAs;
    if (box.clickedButton() == discard)
        return Answer::Discard;
    // Whatever is not one of the two buttons above counts as Cancel, including closing the box, so
    // the copy stays.
    return Answer::Cancel;
}

/// The save dialog's choice for the copy, as bytes; empty when cancelled.
std::string ChooseWhereToSave(QWidget* parent, const OpenedFiles::Entry& entry)
{
    QFileDialog dialog(parent, QStringLiteral("Save As"));
    dialog.setObjectName("saveCopyDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Beside the archive the file came from, under the name it has there.
    const QString archive = QFile::decodeName(QByteArray::fromStdString(entry.archive.path));
    dialog.setDirectory(QFileInfo(archive).absolutePath());
    // Only the last part of the copy's path is suggested, which keeps its temporary folder out of
    // the dialog.
    dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(std::filesystem::path(entry.copy.path).filename())));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

/// Where a copy named `name` goes in the fresh folder `folder`: its name, or the
/// first free "name (N)" when another kept copy has it.
std::string FreeNameIn(const std::string& folder, const std::string& name)
{
    std::string candidate = folder + "/" + name;
    struct stat st {};
    // With "a.txt" and "a.txt (2)" present, the result is "a.txt (3)". lstat does not follow
    // links, so a dangling link also counts as a taken name. Any lstat failure ends the search,
    // not just a missing file.
    for (int n = 2; ::lstat(candidate.c_str(), &st) == 0; ++n)
        candidate = folder + "/" + name + " (" + std::to_string(n) + ")";
    return candidate;
}

} // namespace

bool OpenedFiles::AskAboutChanged(QWidget* parent)
{
    // The loop header does not advance the iterator, because erasing already yields the next
    // entry. Every branch that continues must therefore step or erase, or the same copy would be
    // asked about forever.
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (!IsOpenedCopyChanged(entry->copy, entry->archive, entry->range)) {
            ++entry;
            continue;
        }
        switch (AskAbout(parent, entry->shownName)) {
        case Answer::Cancel:
            // Answers given before this one stand: discarded copies are already deleted and saved
            // ones stay saved.
            return false;
        case Answer::Discard:
            ::unlink(entry->copy.path.c_str());
            // The entry goes with its file, so KeepChanged does not look for a copy that was
            // deleted.
            entry = m_entries.erase(entry);
            continue;
        case Answer::SaveAs:
        {
            const std::string destination = ChooseWhereToSave(parent, *entry);
            if (destination.empty())
                return false;
            try {
                SaveFileAs(entry->copy.path, destination);
            } catch (const Error& error) {
                ShowMessageBox(parent, QMessageBox::Critical, QString::fromStdString(error.what()));
                return false;
            }
            // Saved as it is now: a later change in the application is asked about again.
            if (const std::optional<FileIdentity> now = File::IdentityOf(entry->copy.path))
                entry->copy.identity = *now;
            // The entry stays in the list after a save, since its file is still there and may be
            // changed again.
            ++entry;
            continue;
        }
        }
    }
    return true;
}

void OpenedFiles::KeepChanged(const std::string& keepRoot)
{
    // Stays empty until the first changed copy turns up, so a run without changes leaves no folder
    // behind. Later copies share the same folder.
    std::string folder;
    for (const Entry& entry : m_entries) {
        if (!IsOpenedCopyChanged(entry.copy, entry.archive, entry.range))
            continue;
        const std::string name = std::filesystem::path(entry.copy.path).filename();
        try {
            if (folder.empty()) {
                // An error here is not reported on its own, because mkdtemp then fails and
                // supplies the cause.
                std::error_code ignored;
                std::filesystem::create_directories(keepRoot, ignored);
                // mkdtemp replaces the six X characters in place, so the string must be writable
                // and holds the real path afterwards. The random part separates two runs that end
                // in the same second.
                std::string pattern = keepRoot + "/kept-" +
                                      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString() +
                                      "-XXXXXX";
                if (!::mkdtemp(pattern.data()))
                    throw FileError(FileError::CauseFromErrno(errno), "create", pattern, errno);
                // Set only after success, so if the folder could not be made, the next changed
                // copy tries again.
                folder = pattern;
            }
            // Copies with the same name can meet here, as all of them land in one folder.
            const std::string kept = FreeNameIn(folder, name);
            SaveFileAs(entry.copy.path, kept);
            std::fprintf(stderr, "vantrel-explorer: %s was changed in another program; it is kept as %s\n",
                         entry.shownName.toLocal8Bit().constData(), kept.c_str());
        } catch (const Error& error) {
            // Caught per copy, so one failure does not stop the others from being kept.
            std::fprintf(stderr, "vantrel-explorer: %s was changed in another program and could not be kept: %s\n",
                         entry.shownName.toLocal8Bit().constData(), error.what());
        }
    }
}

} // namespace vantrel
