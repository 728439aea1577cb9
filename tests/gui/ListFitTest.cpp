// SPDX-License-Identifier: GPL-3.0-or-later
// How the file list fits its pane: the Size column wide enough for its longest
// text, and a horizontal scroll bar that agrees with what the list shows.
#include <climits>
#include <string>

#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "ArchiveWindowTest.h"
#include "QtPrinters.h"
#include "app/FileListView.h"

namespace vantrel {
namespace {

using test::BuildRawArchive;
using test::RawEntryFor;

class ListFitTest : public test::ArchiveWindowTest {
protected:
    /// Starts on an archive whose d\ holds the longest sizes the column shows,
    /// the open's warning about its data answered.
    void OpenLongestSizes()
    {
        test::CollectMessageBoxes([&] {
            OpenBytes(BuildRawArchive(3, {RawEntryFor("d\\big", INT_MAX), RawEntryFor("d\\minus", INT_MIN),
                                          RawEntryFor("d\\small", 1)},
                                      "x"));
        });
        Select("d\\");
    }
    /// Where the scroll bar's thumb lies, in the bar's own coordinates.
    static QRect Thumb(QScrollBar* bar)
    {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.upsideDown = bar->invertedAppearance();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    }
    /// How far the list shows its columns shifted to the left.
    int ShownShift() const { return -List()->visualRect(List()->model()->index(0, 0)).left(); }
};

TEST_F(ListFitTest, TheSizeColumnIsWideEnoughForItsLongestText)
{
    struct Case {
        const char* label;
        QSize saved; // the window's size from an earlier run; invalid: a fresh profile
    };
    const Case cases[] = {{"a fresh profile", {}}, {"a narrow window", {420, 300}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_run.reset();
        QSettings settings(QStringLiteral("Vantrel"), QStringLiteral("VantrelExplorer"));
        settings.clear();
        if (c.saved.isValid())
            settings.setValue(QStringLiteral("Settings/FrameSize"), c.saved);
        settings.sync();
        OpenLongestSizes();
        ASSERT_EQ(Column(kColumnSize), (std::vector<QString>{"2048.00 MB", "-2147483648", "1"}));
        // What the rows need, as the list's own delegate measures them.
        const int needed = static_cast<QAbstractItemView*>(List())->sizeHintForColumn(kColumnSize);
        EXPECT_GE(List()->columnWidth(kColumnSize), needed);
        EXPECT_GE(List()->columnWidth(kColumnSize), List()->header()->sectionSizeHint(kColumnSize));
    }
}

TEST_F(ListFitTest, TheHorizontalScrollBarAgreesWithWhatTheListShows)
{
    OpenLongestSizes();
    QScrollBar* bar = List()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), bar->minimum()); // the columns are wider than the pane
    ASSERT_TRUE(bar->isVisible());
    // A fresh profile: the left of the columns shown, and the thumb at the left end.
    EXPECT_EQ(bar->value(), bar->minimum());
    EXPECT_EQ(ShownShift(), 0);
    EXPECT_EQ(List()->header()->offset(), 0);
    const QRect start = Thumb(bar);
    EXPECT_LT(start.left(), bar->width() - start.right());

    // Dragged to the right, the thumb takes the view to the right by as much as the bar says.
    QTest::mousePress(bar, Qt::LeftButton, {}, start.center());
    QTest::mouseMove(bar, start.center() + QPoint(bar->width(), 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, start.center() + QPoint(bar->width(), 0));
    test::ProcessEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(ShownShift(), bar->value());
    EXPECT_EQ(List()->header()->offset(), bar->value());
    const QRect end = Thumb(bar);
    EXPECT_GT(end.left(), start.left());
    // The last column's right edge is at the pane's right edge.
    EXPECT_EQ(List()->header()->sectionViewportPosition(kColumnCount - 1) + List()->columnWidth(kColumnCount - 1),
              List()->viewport()->width());

    // And back to the left.
    QTest::mousePress(bar, Qt::LeftButton, {}, end.center());
    QTest::mouseMove(bar, end.center() - QPoint(bar->width(), 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, end.center() - QPoint(bar->width(), 0));
    test::ProcessEvents();
    EXPECT_EQ(bar->value(), bar->minimum());
    EXPECT_EQ(ShownShift(), 0);

    // Another folder and another archive keep the view and the bar together.
    bar->setValue(bar->maximum() / 2);
    OpenLongestSizes();
    EXPECT_EQ(ShownShift(), bar->value());
    EXPECT_EQ(List()->header()->offset(), bar->value());
}

} // namespace
} // namespace vantrel
