// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StringTable.h"

#include <QHash>

#include "app/Resource.h"

namespace vantrel {

// Looks up the program's fixed texts by number. A text may hold several parts separated by
// newlines, and ResourcePrompt cuts out the first of them.
QString LoadResourceString(int id)
{
    // Built once, on the first call, and only read afterwards.
    static const QHash<int, QString> table = [] {
        QHash<int, QString> strings = {
            {IDR_MAINFRAME, QStringLiteral("Vantrel Explorer\n\nVantrelExplorer\nVantrelExplorer Files (*.snarv)\n"
                                           ".snarv\nVantrelExplorer.Document\nDrommel File")},
            {IDS_APP_NAME, QStringLiteral("VantrelExplorer")},
            {IDS_IDLE_MESSAGE, QStringLiteral("Ready")},
            {ID_FILE_OPEN, QStringLiteral("Opens a archive file.\nOpen")},
            {ID_UNSNARV_ALL, QStringLiteral("Unsnarv every file of the archive into a folder.\nUnsnarv all")},
            {ID_APP_ABOUT, QStringLiteral("Shows information about the application.\nInfo")},
            {ID_APP_EXIT, QStringLiteral("Exit the application.\nExit")},
            {ID_VIEW_STATUS_BAR, QStringLiteral("Hide or show the statusbar.\nStatusbar")},
            {ID_VIEW_FIND, QStringLiteral("Find files by a part of their name in the whole archive.\nFind")},
        };
        // Both ends of the range are included, so each recent-file command has a prompt.
        for (int recent = ID_FILE_MRU_FIRST; recent <= ID_FILE_MRU_LAST; ++recent)
            strings.insert(recent, QStringLiteral("Open the archive."));
        return strings;
    }();
    // An unknown id gives a null QString, which also counts as empty.
    return table.value(id);
}

QString ResourcePrompt(int id)
{
    // For ID_FILE_OPEN this drops "Open" after the newline. A text without a newline comes back
    // whole.
    return LoadResourceString(id).section(QLatin1Char('\n'), 0, 0);
}

} // namespace vantrel
