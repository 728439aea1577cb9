// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpackui/UnpackPrompts.h"

#include <QDateTime>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include "framework/ShownText.h"

namespace vantrel {

namespace {

/// The last piece of a path, and the folder before it.
std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

QString Size(std::int64_t bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString Date(std::int64_t seconds)
{
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds), QLocale::ShortFormat);
}

QString Standing(const StandingFile& standing)
{
    const QString date = Date(standing.identity.modifiedSeconds);
    switch (standing.kind) {
    case StandingFile::Kind::Link:
        return QStringLiteral("a symbolic link, %1 (the link is replaced, not what it points to)").arg(date);
    case StandingFile::Kind::Other:
        return QStringLiteral("a special file (a FIFO, a socket or a device), %1").arg(date);
    case StandingFile::Kind::File:
    case StandingFile::Kind::Directory:
        break;
    }
    return QStringLiteral("%1, %2").arg(Size(static_cast<std::int64_t>(standing.identity.size)), date);
}

QPushButton* AddButton(QMessageBox& box, const QString& text, const char* name, QMessageBox::ButtonRole role)
{
    QPushButton* button = box.addButton(text, role);
    button->setObjectName(name);
    return button;
}

} // namespace

QString ReplaceDetails(const ReplaceQuestion& question)
{
    return QStringLiteral("A file of this name already exists in \"%1\".\n"
                          "Existing file: %2\n"
                          "Stored file: %3, %4 (the archive's date)")
        .arg(ShownText(FolderOf(question.destination)), Standing(question.standing), Size(question.storedSize),
             Date(question.storedModifiedSeconds));
}

ReplaceChoice AskReplaceFile(QWidget* owner, const ReplaceQuestion& question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("VantrelExplorer"),
                    QStringLiteral("Replace \"%1\"?").arg(ShownText(NameOf(question.destination))), QMessageBox::NoButton,
                    owner);
    box.setObjectName("replacePrompt");
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(ReplaceDetails(question));
    QPushButton* replace = AddButton(box, QStringLiteral("&Replace"), "replaceButton", QMessageBox::AcceptRole);
    QPushButton* replaceAll = AddButton(box, QStringLiteral("Replace &All"), "replaceAllButton", QMessageBox::AcceptRole);
    QPushButton* skip = AddButton(box, QStringLiteral("&Skip"), "skipButton", QMessageBox::ActionRole);
    QPushButton* skipAll = AddButton(box, QStringLiteral("S&kip All"), "skipAllButton", QMessageBox::ActionRole);
    QPushButton* keepBoth = AddButton(box, QStringLiteral("Keep &Both"), "keepBothButton", QMessageBox::ActionRole);
    QPushButton* cancel = AddButton(box, QStringLiteral("Cancel"), "cancelButton", QMessageBox::RejectRole);
    box.setDefaultButton(replace);
    box.setEscapeButton(cancel);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == replace)
        return ReplaceChoice::Replace;
    if (clicked == replaceAll)
        return ReplaceChoice::ReplaceAll;
    if (clicked == skip)
        return ReplaceChoice::Skip;
    if (clicked == skipAll)
        return ReplaceChoice::SkipAll;
    if (clicked == keepBoth)
        return ReplaceChoice::KeepBoth;
    return ReplaceChoice::Cancel;
}

FailureChoice AskAfterFailure(QWidget* owner, const std::string& entry, const std::string& reason)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("VantrelExplorer"),
                    QStringLiteral("\"%1\" could not be written.").arg(ShownText(entry)), QMessageBox::NoButton, owner);
    box.setObjectName("writeFailedPrompt");
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(ShownText(reason));
    QPushButton* skip = AddButton(box, QStringLiteral("&Skip"), "skipButton", QMessageBox::AcceptRole);
    QPushButton* skipAll = AddButton(box, QStringLiteral("Skip &All"), "skipAllButton", QMessageBox::AcceptRole);
    QPushButton* stop = AddButton(box, QStringLiteral("S&top"), "stopButton", QMessageBox::RejectRole);
    box.setDefaultButton(skip);
    box.setEscapeButton(stop);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == skip)
        return FailureChoice::Skip;
    if (clicked == skipAll)
        return FailureChoice::SkipAll;
    return FailureChoice::Stop;
}

} // namespace vantrel
