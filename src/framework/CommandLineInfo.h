// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

namespace vantrel {

/// The command line, parsed. An argument that begins with '-' is a switch, and
/// so are "/p" and "/pt", the print forms a desktop may pass; the first other
/// argument names the file. "--" ends the switches.
struct CommandLineInfo {
    enum class ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo };

    ShellCommand m_nShellCommand = ShellCommand::FileNew;
    std::string m_strFileName; ///< bytes, as the command line gave them
    bool m_bShowHelp = false;
    bool m_bShowVersion = false;
    std::optional<std::string> m_strCodePage; ///< -O NAME, --codepage=NAME
    /// The file managers' actions on the file named: --unsnarv-here and --unsnarv-to.
    enum class FileAction { None, UnsnarvHere, UnsnarvTo };
    FileAction m_fileAction = FileAction::None;
    QStringList m_unknownSwitches;
    QString m_strError; ///< why the line cannot be used, empty when it can

    /// `arguments` (bytes, as the program received them) without the program's name.
    static CommandLineInfo ParseBytes(const std::vector<std::string>& arguments);
    /// ParseBytes for arguments given as text, in the file system's encoding.
    static CommandLineInfo Parse(const QStringList& arguments);

    /// The text of --help, for a program called `program`.
    static QString HelpText(const QString& program);
};

} // namespace vantrel
