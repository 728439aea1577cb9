// SPDX-License-Identifier: GPL-3.0-or-later
// window-find ARCHIVE TEXT HOME [--search-alone]: the viewer's find field, offscreen. Starts the
// program as main() does, opens ARCHIVE through the real open sequence, opens
// View > Find... (which reads the archive's names for searching), then types
// TEXT into the field one key at a time, takes it back with Backspace to the
// empty field, and ends with Escape; each key waits until the list shows its
// answer. Prints "find-open-us worst-key-us keys rows-after-first-key", then
// each key's microseconds on a second line; with --search-alone, on a third the
// microseconds of the search alone (NameFinder::Find over the whole archive) for
// each text typed, from a second finder (which the peak memory then includes).
//
// The program keeps its settings, desktop registration and scratch folder below
// HOME, as window-timing does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "WindowHome.h"
#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "views/MainFrame.h"
#include "views/NameFinder.h"
#include "views/VantrelExplorerView.h"

namespace {

using vantrel::bench::Clock;
using vantrel::bench::Fail;
using vantrel::bench::MicrosecondsSince;

/// One key into the field as the keyboard gives it, until the window is idle again.
long long Press(QWidget* field, int key, const QString& text)
{
    const Clock::time_point start = Clock::now();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
    QCoreApplication::processEvents();
    return MicrosecondsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    const bool searchAlone = argc == 5 && std::string(argv[4]) == "--search-alone";
    if (argc != 4 && !searchAlone)
        return Fail("usage: window-find ARCHIVE TEXT HOME [--search-alone]");
    const std::filesystem::path home = std::filesystem::absolute(argv[3]);
    if (!vantrel::bench::LiveBelow(home, argv))
        return Fail("cannot start again below " + home.string());
    const QString archive = QString::fromLocal8Bit(argv[1]);
    const QString text = QString::fromLocal8Bit(argv[2]);

    QApplication application(argc, argv);
    if (!vantrel::bench::StartViewer())
        return Fail("the program did not start");
    QCoreApplication::processEvents();
    QWidget* frame = vantrel::theApp.GetMainWnd();
    auto* list = frame->findChild<vantrel::CVantrelExplorerView*>(QStringLiteral("fileList"));
    auto* field = frame->findChild<QLineEdit*>(QStringLiteral("findField"));
    if (!list || !field)
        return Fail("the window has no file list or no find field");
    if (!vantrel::theApp.OpenDocumentFile(archive))
        return Fail("the archive did not open");
    QCoreApplication::processEvents();

    const Clock::time_point openStart = Clock::now();
    vantrel::theApp.ExecuteCommand(vantrel::ID_VIEW_FIND);
    QCoreApplication::processEvents();
    const long long openUs = MicrosecondsSince(openStart);
    if (!field->isVisible())
        return Fail("View > Find... showed no field");

    std::vector<long long> keys;
    int firstRows = -1;
    for (const QChar c : text) {
        keys.push_back(Press(field, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_unknown,
                             QString(c)));
        if (firstRows < 0)
            firstRows = list->model()->rowCount();
    }
    if (field->text() != text)
        return Fail("the field shows " + field->text().toStdString());
    for (qsizetype k = 0; k < text.size(); ++k)
        keys.push_back(Press(field, Qt::Key_Backspace, {}));
    keys.push_back(Press(field, Qt::Key_Escape, {}));
    if (list->IsFinding() || field->isVisible())
        return Fail("Escape did not end the search");

    std::printf("%lld %lld %zu %d\n", openUs, *std::max_element(keys.begin(), keys.end()), keys.size(), firstRows);
    for (const long long us : keys)
        std::printf("%lld ", us);
    std::printf("\n");
    if (searchAlone) {
        const vantrel::NameFinder finder(vantrel::theApp.m_catalog);
        for (qsizetype n = 1; n <= text.size(); ++n) {
            const std::string folded = vantrel::NameFinder::Folded(text.left(n));
            const Clock::time_point start = Clock::now();
            const std::size_t found = finder.Find(folded).size();
            std::printf("%lld(%zu) ", MicrosecondsSince(start), found);
        }
    }
    if (searchAlone)
        std::printf("\n");
    vantrel::theApp.Finish(0);
    return firstRows > 0 ? 0 : Fail("the first key found nothing");
}
