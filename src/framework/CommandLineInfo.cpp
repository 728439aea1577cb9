#include "framework/CommandLineInfo.h"

#include "encodings/CodePageOption.h"

namespace vantrel {

CommandLineInfo CommandLineInfo::Parse(const QStringList& arguments)
{
    CommandLineInfo info;
    bool printing = false;
    bool switchesEnded = false;
    QStringList others; // the file, then the print-to parameters
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (switchesEnded || !(arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("/p") ||
                               arg == QLatin1String("/pt")) || arg == QLatin1String("-")) {
            others.append(arg);
        } else if (arg == QLatin1String("--")) {
            switchesEnded = true;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            info.m_bShowHelp = true;
        } else if (arg == QLatin1String("--version")) {
            info.m_bShowVersion = true;
        } else if (arg == QLatin1String("-O") || arg == QLatin1String("--codepage")) {
            if (i + 1 >= arguments.size()) {
                info.m_strError = QStringLiteral("option %1 needs a code page name").arg(arg);
                return info;
            }
            info.m_strCodePage = arguments[++i].toStdString();
        } else if (arg.startsWith(QLatin1String("--codepage="))) {
            info.m_strCodePage = arg.mid(11).toStdString();
        } else if (arg.startsWith(QLatin1String("-O"))) {
            info.m_strCodePage = arg.mid(2).toStdString();
        } else if (arg == QLatin1String("/p")) {
            info.m_nShellCommand = ShellCommand::FilePrint;
            printing = true;
        } else if (arg == QLatin1String("/pt")) {
            info.m_nShellCommand = ShellCommand::FilePrintTo;
            printing = true;
        } else {
            info.m_unknownSwitches.append(arg);
        }
    }
    if (!others.isEmpty()) {
        info.m_strFileName = others[0];
        // After /pt FILE a desktop names the printer, its driver and port:
        // nothing prints, so they are taken and left unused.
        if (!printing)
            info.m_nShellCommand = ShellCommand::FileOpen;
    } else if (printing) {
        info.m_strError = QStringLiteral("the print options need a file name");
    }
    return info;
}

QString CommandLineInfo::HelpText(const QString& program)
{
    return QStringLiteral("Usage: %1 [OPTION]... [ARCHIVE]\n"
                          "Browse the folders and files of a snarv archive and unpack them.\n"
                          "\n")
               .arg(program) +
           QString::fromUtf8(CodePageOptionHelp().data(), static_cast<qsizetype>(CodePageOptionHelp().size())) +
           QStringLiteral("  -h, --help             show this help and exit\n"
                          "      --version          show the version and exit\n");
}

} // namespace vantrel
