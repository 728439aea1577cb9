// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs kept on the screen, on Qt's offscreen platform (whose one screen is
// small enough to be outgrown): a dialog sized for a larger screen, a message
// box with a long text, a dialog that grows once it is shown, one placed off
// the screen. DialogFitTest checks the program's own dialogs at scale
// factor 2 on a real X server.
#include <functional>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QStringList>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "framework/ScreenFit.h"

namespace vantrel {
namespace {

std::string Text(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

/// A dialog with a text area that can shrink, and OK and Cancel below it.
std::unique_ptr<QDialog> DialogWithButtons()
{
    auto dialog = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(new QTextEdit);
    layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    return dialog;
}

/// The dialog lies within the screen, and each of its buttons on it and inside the dialog.
void ExpectWithinScreen(QWidget& dialog)
{
    const QRect available = Available();
    EXPECT_TRUE(available.contains(dialog.frameGeometry())) << Text(dialog.frameGeometry()) << " on " << Text(available);
    const QRect inside(dialog.mapToGlobal(QPoint(0, 0)), dialog.size());
    int buttons = 0;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&dialog))
            continue;
        ++buttons;
        const QRect where(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(available.contains(where)) << button->text().toStdString() << " at " << Text(where);
        EXPECT_TRUE(inside.contains(where)) << button->text().toStdString() << " at " << Text(where) << " in "
                                            << Text(inside);
    }
    EXPECT_GT(buttons, 0);
}

class ScreenFitTest : public testing::Test {
protected:
    static void SetUpTestSuite() { KeepDialogsOnScreen(*QCoreApplication::instance()); }
};

TEST_F(ScreenFitTest, DialogsAreShownWithinTheScreen)
{
    const QSize screen = Available().size();
    ASSERT_FALSE(screen.isEmpty());
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("A line of a long message, number %1").arg(i);
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QDialog>()> make;
    };
    const Case cases[] = {
        {"sized for a larger screen",
         [&] {
             auto dialog = DialogWithButtons();
             dialog->resize(screen.width() + 300, screen.height() + 300);
             return dialog;
         }},
        {"placed off the screen's corner",
         [&] {
             auto dialog = DialogWithButtons();
             dialog->resize(300, 200);
             dialog->move(screen.width() - 100, screen.height() - 50);
             return dialog;
         }},
        {"a message box with a long text",
         [&] {
             return std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Title"),
                                                  lines.join(QLatin1Char('\n')), QMessageBox::Ok | QMessageBox::Cancel);
         }},
        {"a message box with a short text, as it places itself",
         [&] {
             return std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Title"), QStringLiteral("Go?"),
                                                  QMessageBox::Yes | QMessageBox::No);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QDialog> dialog = c.make();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        ExpectWithinScreen(*dialog);
        if (auto* box = qobject_cast<QMessageBox*>(dialog.get())) {
            // The text is all there, to be scrolled where it is too long.
            const bool scrolled = box->findChild<QScrollArea*>() != nullptr;
            EXPECT_EQ(scrolled, box->text().size() > 100);
            EXPECT_EQ(box->text(), box->text().size() > 100 ? lines.join(QLatin1Char('\n')) : QStringLiteral("Go?"));
            // Once more: a box measures itself whenever its layout changes.
            box->adjustSize();
            QCoreApplication::processEvents();
            ExpectWithinScreen(*dialog);
        }
    }
}

TEST_F(ScreenFitTest, ADialogThatGrowsOnTheScreenStaysWithinIt)
{
    std::unique_ptr<QDialog> dialog = DialogWithButtons();
    dialog->resize(300, 200);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const QSize screen = Available().size();
    dialog->resize(screen.width() * 2, screen.height() * 2);
    QCoreApplication::processEvents();
    ExpectWithinScreen(*dialog);
    EXPECT_EQ(dialog->frameGeometry().size(), screen);
}

TEST_F(ScreenFitTest, FitToScreenFitsAWindowThatIsNoDialog)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QTextEdit);
    layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok));
    const QSize screen = Available().size();
    window.resize(screen.width() + 50, screen.height() + 50);
    window.move(-20, -20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Not a dialog: left alone until asked.
    EXPECT_FALSE(Available().contains(window.frameGeometry()));
    FitToScreen(window);
    ExpectWithinScreen(window);
}

} // namespace
} // namespace vantrel
