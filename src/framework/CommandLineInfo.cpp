// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CommandLineInfo.h"

#include <QFile>

#include "base/Homepage.h"
#include "encodings/CodePageOption.h"

namespace vantrel {

// Turns the raw argument bytes into a CommandLineInfo in one pass from left to right, and builds
// the help text. Switches set fields as they are met, while other arguments are collected and
// judged after the loop, so a file name may stand before or after the switches. An error ends the
// parse early and returns what was filled in so far, so m_strError has to be looked at before the
// other fields. Parse only encodes text and hands it to ParseBytes.
CommandLineInfo CommandLineInfo::ParseBytes(const std::vector<std::string>& arguments)
{
    CommandLineInfo info;
    bool printing = false;
    bool switchesEnded = false;
    std::vector<std::string> others; // the file, then the print-to parameters
    // Only for text shown to the user; the file name and the code page name stay bytes.
    const auto shown = [](const std::string& arg) { return QFile::decodeName(QByteArray::fromStdString(arg)); };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // A lone "-" counts as a file name, and so does a path such as "/pictures", since "/p" and
        // "/pt" must match whole. After "--" even those two are names.
        if (switchesEnded || !(arg.starts_with('-') || arg == "/p" || arg == "/pt") || arg == "-") {
            others.push_back(arg);
        } else if (arg == "--") {
            switchesEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            info.m_bShowHelp = true;
        } else if (arg == "--version") {
            info.m_bShowVersion = true;
        } else if (arg == "-O" || arg == "--codepage") {
            if (i + 1 >= arguments.size()) {
                info.m_strError = QStringLiteral("option %1 needs a code page name").arg(shown(arg));
                return info;
            }
            // The next argument is taken whatever it looks like: "-O --help" makes "--help" the
            // code page name. When the option is repeated, the last one wins.
            info.m_strCodePage = arguments[++i];
        } else if (arg.starts_with("--codepage=")) {
            // 11 is the length of "--codepage=". With nothing after the equals sign the value is
            // set but empty, which differs from an option not given.
            info.m_strCodePage = arg.substr(11);
        } else if (arg.starts_with("-O")) {
            // The bare "-O" was matched above, so at least one character follows: "-O437" gives
            // "437".
            info.m_strCodePage = arg.substr(2);
        } else if (arg == "--unsnarv-here" || arg == "--unsnarv-to") {
            const FileAction action = arg == "--unsnarv-here" ? FileAction::UnsnarvHere : FileAction::UnsnarvTo;
            // Repeating the same action is accepted; only two different ones clash.
            if (info.m_fileAction != FileAction::None && info.m_fileAction != action) {
                info.m_strError = QStringLiteral("--unsnarv-here and --unsnarv-to exclude each other");
                return info;
            }
            info.m_fileAction = action;
        } else if (arg == "/p") {
            info.m_nShellCommand = ShellCommand::FilePrint;
            printing = true;
        } else if (arg == "/pt") {
            info.m_nShellCommand = ShellCommand::FilePrintTo;
            printing = true;
        } else {
            // An unknown switch is no error here: it is collected and parsing goes on.
            info.m_unknownSwitches.append(shown(arg));
        }
    }
    if (!others.empty()) {
        info.m_strFileName = others[0];
        // After /pt FILE a desktop names the printer, its driver and port:
        // nothing prints, so they are taken and left unused.
        if (!printing)
            info.m_nShellCommand = ShellCommand::FileOpen;
    } else if (printing) {
        info.m_strError = QStringLiteral("the print options need a file name");
    } else if (info.m_fileAction != FileAction::None) {
        info.m_strError = QStringLiteral("--unsnarv-here and --unsnarv-to need an archive");
    }
    return info;
}

CommandLineInfo CommandLineInfo::Parse(const QStringList& arguments)
{
    std::vector<std::string> bytes;
    for (const QString& arg : arguments)
        bytes.push_back(QFile::encodeName(arg).toStdString());
    return ParseBytes(bytes);
}

QString CommandLineInfo::HelpText(const QString& program)
{
    // Each literal fills its own %1 before the parts are joined, so a percent sign in the code
    // page text is never taken for a placeholder.
    return QStringLiteral("Usage: %1 [OPTION]... [ARCHIVE]\n"
                          "Browse the folders and files of a snarv archive and unpack them.\n"
                          "\n")
               .arg(program) +
           QString::fromUtf8(CodePageOptionHelp().data(), static_cast<qsizetype>(CodePageOptionHelp().size())) +
           QStringLiteral("      --unsnarv-here     unsnarv ARCHIVE beside itself, into a new folder named\n"
                          "                         after it (or after its one top folder), showing only\n"
                          "                         the progress window and no main window\n"
                          "      --unsnarv-to       unsnarv ARCHIVE into a folder asked for with the folder\n"
                          "                         picker, showing no main window\n"
                          "  -h, --help             show this help and exit\n"
                          "      --version          show the version and exit\n"
                          "\n"
                          "Home page: <%1>\n")
               .arg(QLatin1String(kHomepage));
}

} // namespace vantrel
