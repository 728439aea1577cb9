// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FileManagerActions.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <sys/stat.h>

#include "app/AppIcons.h"
#include "app/Resource.h"
#include "app/StringTable.h"
#include "app/WindowUnpack.h"
#include "base/Error.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "encodings/MultiByte.h"
#include "framework/ErrorGuard.h"
#include "framework/QuitOnSignal.h"
#include "framework/ShownText.h"
#include "unpack/FolderSelection.h"

namespace vantrel {

namespace {

// "Game Data (2)" up to this number; past it the folder cannot be made.
constexpr int kNumberedFolders = 9999;

/// The records below one top folder, landing without it.
class BelowTopFolder final : public RecordChoice {
public:
    explicit BelowTopFolder(std::string prefix) : m_prefix(std::move(prefix)) {}
    std::optional<std::size_t> Landing(std::string_view, const std::string* folderPath) override
    {
        if (!folderPath || !IsInFolder(*folderPath, m_prefix))
            return std::nullopt;
        return m_prefix.size();
    }

private:
    std::string m_prefix;
};

/// The top folder that every record lies in (its folder path's first piece and
/// the backslash after it, as stored), if there is one. A record without a
/// folder, or at the top, or a first piece that the unpack would not take as
/// a folder of its own ("", ".", "..", one cut by a '/') makes it none.
std::optional<std::string> OneTopFolder(const Catalog& catalog)
{
    std::optional<std::string> top;
    for (const FileRecord& record : catalog.m_fileList) {
        const std::string* folder = catalog.FolderPathOf(record);
        if (!folder || folder->empty())
            return std::nullopt;
        const std::vector<std::string_view> pieces = SplitPathPieces(*folder, catalog.m_codePage);
        const std::string_view first = pieces.front();
        if (first.empty() || first == "." || first == ".." || (*folder)[first.size()] != '\\')
            return std::nullopt;
        const std::string prefix = std::string(first) + '\\';
        if (top && *top != prefix)
            return std::nullopt;
        top = prefix;
    }
    return top;
}

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

QString Shown(const std::string& path) { return ShownText(path); }

/// Makes the first of `name`, "name (2)", ... that is free in `directory`.
/// Returns its path, or the errno of the failure that no other name escapes.
std::variant<std::string, int> MakeNewFolder(const std::string& directory, const std::string& name)
{
    const std::string base = directory == "/" ? "/" : directory + "/";
    for (int n = 1; n <= kNumberedFolders; ++n) {
        const std::string path = base + (n == 1 ? name : name + " (" + std::to_string(n) + ")");
        if (::mkdir(path.c_str(), 0777) == 0)
            return path;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

/// Offers Unsnarv to... where the archive's folder cannot be written. True when taken.
bool OfferUnsnarvTo(const std::string& directory, int cause)
{
    QMessageBox box(QMessageBox::Warning, LoadResourceString(IDS_APP_NAME),
                    QStringLiteral("A new folder cannot be made in \"%1\": %2.\n\nUnsnarv to another folder?")
                        .arg(Shown(directory), QString::fromLocal8Bit(std::strerror(cause))),
                    QMessageBox::Cancel);
    box.setObjectName("folderNotWritableBox");
    QPushButton* other = box.addButton(QStringLiteral("Unsnarv to..."), QMessageBox::AcceptRole);
    other->setObjectName("unsnarvToButton");
    box.setDefaultButton(other);
    box.exec();
    return box.clickedButton() == other;
}

void UnsnarvTo(const std::string& archive, const Catalog& catalog)
{
    const std::optional<std::string> target = ChooseUnsnarvTarget();
    if (!target)
        return;
    FolderRecords all(std::nullopt, catalog.m_codePage);
    UnsnarvRecordsTo(archive, catalog, all, *target);
}

void UnsnarvHere(const std::string& archive, const Catalog& catalog)
{
    const std::string directory = DirectoryOf(archive);
    const std::optional<std::string> top = OneTopFolder(catalog);
    const std::string name =
        top ? catalog.m_codePage.ToFileName(std::string_view(*top).substr(0, top->size() - 1))
            : FolderNameFor(FileNameOf(archive));
    const std::variant<std::string, int> made = MakeNewFolder(directory, name);
    if (const int* cause = std::get_if<int>(&made)) {
        if (*cause == EACCES || *cause == EPERM || *cause == EROFS) {
            if (OfferUnsnarvTo(directory, *cause))
                UnsnarvTo(archive, catalog);
            return;
        }
        throw FileError(FileError::CauseFromErrno(*cause), "create folder", directory + "/" + name, *cause);
    }
    const std::string& target = std::get<std::string>(made);
    if (top) {
        BelowTopFolder below(*top);
        UnsnarvRecordsTo(archive, catalog, below, target);
    } else {
        FolderRecords all(std::nullopt, catalog.m_codePage);
        UnsnarvRecordsTo(archive, catalog, all, target);
    }
}

} // namespace

std::string FolderNameFor(const std::string& archiveFileName)
{
    constexpr std::string_view kExtension = ".snarv";
    const std::size_t size = archiveFileName.size();
    if (size > kExtension.size()) {
        std::string tail = archiveFileName.substr(size - kExtension.size());
        for (char& c : tail)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (tail == kExtension)
            return archiveFileName.substr(0, size - kExtension.size());
    }
    return archiveFileName;
}

int RunFileManagerAction(CommandLineInfo::FileAction action, const std::string& archive, const CodePage& codePage)
{
    // What the window's start sets up that the dialogs and the remembered target need.
    QCoreApplication::setOrganizationName(QStringLiteral("Vantrel"));
    QCoreApplication::setApplicationName(LoadResourceString(IDS_APP_NAME));
    QApplication::setWindowIcon(LoadRoleIcon(IconRole::Application));

    // Ctrl+C, SIGTERM or a logout stop the unpack between two files, as in the window.
    QuitOnSignal quitOnSignal;
    const bool done = RunGuarded(nullptr, GuardContext::Command, [&] {
        Catalog catalog;
        File file = File::OpenForReading(archive);
        if (file.Length() > 0) {
            LoadStream in(file);
            ReadDirectory(in, catalog, codePage);
        } else {
            catalog.m_archiveIdentity = file.Identity();
        }
        file.Close();
        if (action == CommandLineInfo::FileAction::UnsnarvHere)
            UnsnarvHere(archive, catalog);
        else
            UnsnarvTo(archive, catalog);
    });
    return done ? 0 : 2;
}

} // namespace vantrel
