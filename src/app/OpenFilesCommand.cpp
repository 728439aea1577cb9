// Opening files from the list: a double-click or Enter on a row copies the
// stored file into a folder of the window's own and hands the copy to the
// desktop's application for its type.
#include <optional>
#include <string>
#include <vector>

#include <QFile>
#include <QMessageBox>
#include <QMimeType>
#include <QPushButton>

#include "app/DesktopOpener.h"
#include "app/FileListView.h"
#include "app/ListItemRange.h"
#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "app/VantrelExplorerDoc.h"
#include "encodings/CodePage.h"
#include "framework/ErrorGuard.h"
#include "framework/FrameWindow.h"
#include "framework/ShownText.h"
#include "framework/WaitCursor.h"
#include "unpack/OpenedCopy.h"

namespace vantrel {

namespace {

// More rows than this are opened only once the user has said so: each one
// starts an application.
constexpr std::size_t kOpenWithoutAsking = 10;

// Each opened file gets a fresh folder of its own beside the skeleton, so that
// two rows of one name, or one row opened twice, never share a copy.
const std::string kOpenedFolderPrefix = "opened-";

QWidget* MainWindow() { return theApp.GetMainWnd(); }

QString Quoted(const std::string& storedName)
{
    return QLatin1Char('"') + ShownText(theApp.m_catalog.m_codePage.ToUtf8(storedName)) + QLatin1Char('"');
}

/// "PNG image, image/png"
QString TypeText(const QMimeType& type)
{
    return type.comment().isEmpty() ? type.name() : type.comment() + QStringLiteral(", ") + type.name();
}

bool AskToOpen(std::size_t count)
{
    QMessageBox ask(QMessageBox::Question, theApp.LoadString(IDS_APP_NAME), QStringLiteral("Open %1 files?").arg(count),
                    QMessageBox::Yes | QMessageBox::No, MainWindow());
    ask.setObjectName("openManyBox");
    ask.setDefaultButton(QMessageBox::No);
    return ask.exec() == QMessageBox::Yes;
}

/// One box for everything that was not opened, one line per file.
void ShowNotOpened(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    const QString head = lines.size() == 1 ? QStringLiteral("The file was not opened:")
                                           : QStringLiteral("%1 files were not opened:").arg(lines.size());
    ShowMessageBox(MainWindow(), QMessageBox::Warning, head + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
}

/// Says that programs and scripts are not opened and offers to unsnarv them;
/// true when the user takes that.
bool OfferToUnsnarv(const QStringList& programs)
{
    const bool one = programs.size() == 1;
    QString text = one ? programs.front() + QStringLiteral(" is a program or a script.")
                       : QStringLiteral("These files are programs or scripts:\n") + programs.join(QLatin1Char('\n'));
    text += QStringLiteral("\nFiles that the desktop would run instead of showing are not opened from an archive, "
                           "so that a double-click never runs one. ");
    text += one ? QStringLiteral("Unsnarv it to a folder instead?") : QStringLiteral("Unsnarv them to a folder instead?");
    QMessageBox box(QMessageBox::Warning, theApp.LoadString(IDS_APP_NAME), text, QMessageBox::Cancel, MainWindow());
    box.setObjectName("programsBox");
    QPushButton* unsnarv = box.addButton(QStringLiteral("Unsnarv files to..."), QMessageBox::AcceptRole);
    unsnarv->setObjectName("unsnarvProgramsButton");
    box.setDefaultButton(unsnarv);
    box.exec();
    return box.clickedButton() == unsnarv;
}

} // namespace

void CVantrelExplorerDoc::OnOpenFiles()
{
    FileListView* list = m_pListView;
    if (!list)
        return;
    std::vector<int> items;
    for (int item = list->GetNextSelectedItem(-1); item >= 0; item = list->GetNextSelectedItem(item))
        items.push_back(item);
    if (items.empty() || (items.size() > kOpenWithoutAsking && !AskToOpen(items.size())))
        return;

    std::vector<int> programItems;
    QStringList programs;
    QStringList notOpened;
    {
        WaitCursor wait;
        DesktopOpener& desktop = DesktopOpener::Current();
        const LoadedArchive archive{ArchivePathOf(*this), theApp.m_catalog.m_archiveIdentity};
        for (const int item : items) {
            const std::string name = list->GetItemName(item);
            if (name.empty()) {
                // The stored name ends with a backslash: it stands for its folder.
                notOpened << QStringLiteral("A row without a name stands for its folder, not for a file.");
                continue;
            }
            // A copy that fails ends the command with the error box; what was
            // handed to the desktop before stays open.
            const OpenedCopy copy = CopyForOpening(archive, theApp.m_privateFolder.MakeFolder(kOpenedFolderPrefix),
                                                   name, RangeOfItem(*list, item), theApp.m_catalog.m_codePage);
            if (copy.path.empty()) {
                notOpened << ShownText(DescribeSkip(*copy.skipped));
                continue;
            }
            theApp.m_openedFiles.Add({copy, archive, RangeOfItem(*list, item),
                                      ShownText(theApp.m_catalog.m_codePage.ToUtf8(name))});
            const QString path = QFile::decodeName(QByteArray::fromStdString(copy.path));
            const QMimeType type = TypeOfFile(path);
            if (DesktopWouldRunFile(path)) {
                programItems.push_back(item);
                programs << Quoted(name) + QStringLiteral(" (") + TypeText(type) + QLatin1Char(')');
                continue;
            }
            // The desktop's opener reports success whether or not anything takes
            // the type, so the desktop is asked first.
            const std::optional<QString> application = desktop.DefaultApplication(type.name());
            if (!application)
                notOpened << Quoted(name) + QStringLiteral(": the desktop could not be asked which application opens "
                                                           "it (xdg-mime, of xdg-utils, did not answer).");
            else if (application->isEmpty())
                notOpened << Quoted(name) + QStringLiteral(": no application is set up to open files of the type ") +
                                 TypeText(type) + QStringLiteral(". Choose one in the desktop's settings, or unsnarv "
                                                                 "the file and open it from its folder.");
            else if (!desktop.Open(path))
                notOpened << Quoted(name) + QStringLiteral(": xdg-open, of xdg-utils, could not be started.");
        }
    }
    ShowNotOpened(notOpened);
    if (!programItems.empty() && OfferToUnsnarv(programs)) {
        // "Unsnarv files to..." for exactly the files that were not opened.
        list->SelectItems(programItems);
        OnUnsnarvFiles();
    }
}

} // namespace vantrel
