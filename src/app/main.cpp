// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>

#include "app/FileManagerActions.h"
#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "encodings/CodePage.h"
#include "framework/CommandLineInfo.h"
#include "views/MainFrame.h"

namespace {

constexpr char kProgram[] = "vantrel-explorer";

// The arguments as bytes: a file name need not be valid in any encoding (a
// Latin-1 "caf\xE9.snarv" under a UTF-8 locale), and text would lose it.
std::vector<std::string> Arguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

int Fail(const QString& message)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                 message.toLocal8Bit().constData(), kProgram);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using vantrel::CommandLineInfo;
    // Help, version and a bad line are answered before any window system is
    // needed, so they work on a terminal without a display.
    const CommandLineInfo early = CommandLineInfo::ParseBytes(Arguments(argc, argv));
    if (early.m_bShowHelp) {
        std::fputs(CommandLineInfo::HelpText(QString::fromLatin1(kProgram)).toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (early.m_bShowVersion) {
        std::printf("%s %s\n", kProgram, vantrel::kVersion);
        return 0;
    }
    if (!early.m_strError.isEmpty())
        return Fail(early.m_strError);
    if (early.m_strCodePage) {
        try {
            vantrel::CodePage::OfferedFromName(*early.m_strCodePage);
        } catch (const vantrel::CodePageNotOffered& refused) {
            // The window still opens; the run reads names as Automatic (InitInstance).
            std::fprintf(stderr, "%s: %s; names are read as Automatic\n", kProgram, refused.what());
        } catch (const std::invalid_argument&) {
            return Fail(QStringLiteral("unknown code page '%1'").arg(QString::fromStdString(*early.m_strCodePage)));
        }
    }

    QApplication application(argc, argv);
    // Qt has taken its own options (-platform, -style ...) out of argv now.
    const std::vector<std::string> arguments = Arguments(argc, argv);
    for (const QString& unknown : CommandLineInfo::ParseBytes(arguments).m_unknownSwitches)
        std::fprintf(stderr, "%s: ignoring unknown option '%s'\n", kProgram, unknown.toLocal8Bit().constData());

    // The file managers' actions unpack without a main window.
    if (early.m_fileAction != CommandLineInfo::FileAction::None) {
        const vantrel::CodePage codePage = early.m_strCodePage && vantrel::CodePage::FromName(*early.m_strCodePage).IsOffered()
                                               ? vantrel::CodePage::FromName(*early.m_strCodePage)
                                               : vantrel::CodePage::Auto();
        return vantrel::RunFileManagerAction(early.m_fileAction, early.m_strFileName, codePage);
    }

    vantrel::theApp.SetFrameClass(&vantrel::CMainFrame::Create);
    return vantrel::theApp.Run(arguments);
}
