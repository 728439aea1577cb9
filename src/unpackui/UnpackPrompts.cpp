// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpackui/UnpackPrompts.h"

#include <initializer_list>
#include <utility>
#include <vector>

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
    // With no '/' the whole path is the name. In "maps/page.html" the slash is at 4, so the name
    // starts at 5: "page.html". A path that ends in '/' gives an empty name.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // A bare name is relative to the current folder, so that folder is named rather than left
    // empty.
    if (slash == std::string::npos)
        return ".";
    // In "/page.html" the slash is at 0 and the text before it would be empty, so the root is
    // spelled out.
    return slash == 0 ? "/" : path.substr(0, slash);
}

QString Size(std::int64_t bytes)
{
    // One decimal, in steps of 1024: 1536 bytes show as 1.5 of the next unit up.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString Date(std::int64_t seconds)
{
    // The seconds count from the Unix epoch in UTC; the text is in the user's local time and short
    // date format.
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds), QLocale::ShortFormat);
}

QString Standing(const StandingFile& standing)
{
    const QString date = Date(standing.identity.modifiedSeconds);
    // Only files and folders go on to the size below; a link or special file is told by what it
    // is, as its size would say little.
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

/// A button of a question and the answer it gives.
template <typename Choice>
struct Answer {
    QString label;
    // Only the pointer is kept, so it must outlive the question; string literals do.
    const char* objectName;
    QMessageBox::ButtonRole role;
    Choice choice;
};

/// Asks `text` (with `details` below it) in a box named `objectName`, whose
/// buttons give `answers`: the first is the default, the last answers Escape
/// and closing the box.
template <typename Choice>
Choice AskWith(QWidget* owner, QMessageBox::Icon icon, const char* objectName, const QString& text,
               const QString& details, std::initializer_list<Answer<Choice>> answers)
{
    // No standard buttons, so the box holds just those added from `answers`.
    QMessageBox box(icon, QStringLiteral("VantrelExplorer"), text, QMessageBox::NoButton, owner);
    box.setObjectName(objectName);
    // A file name that happens to look like HTML is shown letter for letter in the question.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(details);
    // Pairs each button with its choice, to look up the clicked one after the box closes. The box
    // owns the buttons, and they live until this function returns.
    std::vector<std::pair<const QAbstractButton*, Choice>> buttons;
    for (const Answer<Choice>& answer : answers) {
        QPushButton* button = box.addButton(answer.label, answer.role);
        button->setObjectName(answer.objectName);
        buttons.emplace_back(button, answer.choice);
        // The size is 1 only right after the first button went in.
        if (buttons.size() == 1)
            box.setDefaultButton(button);
        // Set anew on each pass, so the last button is the one that stays.
        box.setEscapeButton(button);
    }
    // Blocks in an event loop of its own until the box is answered. The result is read from
    // clickedButton(), not from the return value.
    box.exec();
    for (const auto& [button, choice] : buttons)
        if (box.clickedButton() == button)
            return choice;
    // When no listed button counts as clicked, the last answer holds, the same as for Escape.
    // `answers` must therefore not be empty.
    return buttons.back().second;
}

} // namespace

QString ReplaceDetails(const ReplaceQuestion& question)
{
    // One arg() call fills all four places in a single pass, so a folder whose name contains "%2"
    // is not filled in by a later value.
    return QStringLiteral("A file of this name already exists in \"%1\".\n"
                          "Existing file: %2\n"
                          "Stored file: %3, %4 (the archive's date)")
        .arg(ShownText(FolderOf(question.destination)), Standing(question.standing), Size(question.storedSize),
             Date(question.storedModifiedSeconds));
}

ReplaceChoice AskReplaceFile(QWidget* owner, const ReplaceQuestion& question)
{
    // The order matters: Replace comes first and is the default, Cancel comes last and answers
    // Escape. The choice type is spelled out because the nested braces give the compiler nothing
    // to deduce it from.
    return AskWith<ReplaceChoice>(
        owner, QMessageBox::Question, "replacePrompt",
        QStringLiteral("Replace \"%1\"?").arg(ShownText(NameOf(question.destination))), ReplaceDetails(question),
        {{QStringLiteral("&Replace"), "replaceButton", QMessageBox::AcceptRole, ReplaceChoice::Replace},
         {QStringLiteral("Replace &All"), "replaceAllButton", QMessageBox::AcceptRole, ReplaceChoice::ReplaceAll},
         {QStringLiteral("&Skip"), "skipButton", QMessageBox::ActionRole, ReplaceChoice::Skip},
         {QStringLiteral("S&kip All"), "skipAllButton", QMessageBox::ActionRole, ReplaceChoice::SkipAll},
         {QStringLiteral("Keep &Both"), "keepBothButton", QMessageBox::ActionRole, ReplaceChoice::KeepBoth},
         {QStringLiteral("Cancel"), "cancelButton", QMessageBox::RejectRole, ReplaceChoice::Cancel}});
}

FailureChoice AskAfterFailure(QWidget* owner, const std::string& entry, const std::string& reason)
{
    // Skip is the default and Stop, being last, answers Escape. "S&top" takes T as its shortcut
    // because Skip already has S.
    return AskWith<FailureChoice>(
        owner, QMessageBox::Warning, "writeFailedPrompt",
        QStringLiteral("\"%1\" could not be written.").arg(ShownText(entry)), ShownText(reason),
        {{QStringLiteral("&Skip"), "skipButton", QMessageBox::AcceptRole, FailureChoice::Skip},
         {QStringLiteral("Skip &All"), "skipAllButton", QMessageBox::AcceptRole, FailureChoice::SkipAll},
         {QStringLiteral("S&top"), "stopButton", QMessageBox::RejectRole, FailureChoice::Stop}});
}

} // namespace vantrel
