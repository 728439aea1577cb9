// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A test that opens small archives in the real window and browses them as a
// person would: select folders in the tree, read the list's columns.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QFile>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "ExplorerHarness.h"
#include "TestFiles.h"
#include "WindowParts.h"
#include "app/VantrelExplorerApp.h"
#include "framework/Document.h"
#include "views/LeftView.h"
#include "views/MainFrame.h"
#include "views/VantrelExplorerView.h"

namespace vantrel::test {

class ArchiveWindowTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings(QStringLiteral("Vantrel"), QStringLiteral("VantrelExplorer")).clear(); }

    /// Starts the program on an archive of `files` (or the raw `bytes`).
    void Open(const std::vector<StoredFile>& files) { OpenBytes(BuildArchive(files)); }
    void OpenBytes(const std::string& bytes)
    {
        const std::string path = m_dir / ("a" + std::to_string(++m_count) + ".snarv");
        WriteBytes(path, bytes);
        OpenPath(path);
    }
    /// Starts the program with `arguments` and shows its window.
    void Start(const QStringList& arguments)
    {
        m_run = std::make_unique<ExplorerRun>(arguments);
        ASSERT_TRUE(m_run->Started());
        m_run->Frame()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_run->Frame()));
    }
    /// Opens the archive at `path`, starting the program first when it does not run yet.
    void OpenPath(const std::string& path)
    {
        if (!m_run)
            Start(QStringList{QString::fromStdString(path)});
        else
            ASSERT_NE(theApp.OpenDocumentFile(QString::fromStdString(path)), nullptr);
        ProcessEvents();
    }
    CLeftView* Tree() const { return test::FolderTree(m_run->Frame()); }
    CVantrelExplorerView* List() const { return test::FileList(m_run->Frame()); }

    /// The tree's labels below the archive's own item, as it shows them, depth
    /// first, children indented by two blanks. The archive's item is checked on
    /// the way: the tree's one top item, named after the open file, expanded.
    /// Without an open archive, every item from the top.
    std::vector<QString> TreeLabels() const
    {
        std::vector<QString> labels;
        const QAbstractItemModel* model = Tree()->model();
        std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                labels.push_back(QString(depth * 2, ' ') + index.data().toString());
                walk(index, depth + 1);
            }
        };
        const std::string& path = theApp.GetDocument()->GetPath();
        const QModelIndex archive = Tree()->ArchiveItem();
        if (path.empty()) {
            EXPECT_FALSE(archive.isValid());
            walk({}, 0);
            return labels;
        }
        EXPECT_EQ(model->rowCount(), 1);
        EXPECT_TRUE(archive.isValid());
        EXPECT_EQ(archive.data().toString(),
                  QFile::decodeName(QByteArray::fromStdString(path.substr(path.rfind('/') + 1))));
        EXPECT_TRUE(Tree()->isExpanded(archive));
        walk(archive, 0);
        return labels;
    }
    /// Scrolls the tree, down and sideways, until the item's label is in view.
    void ScrollToLabel(const QModelIndex& item)
    {
        Tree()->scrollTo(item);
        const int left = Tree()->visualRect(item).left();
        if (left < 0 || left + 2 * Tree()->iconSize().width() > Tree()->viewport()->width())
            Tree()->horizontalScrollBar()->setValue(Tree()->horizontalScrollBar()->value() + left);
    }
    void Select(const std::string& folderPath)
    {
        const QModelIndex item = test::FindTreeItem(Tree(), folderPath);
        ASSERT_TRUE(item.isValid()) << folderPath;
        ScrollToLabel(item);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, LabelOf(folderPath));
        ASSERT_EQ(Tree()->currentIndex(), item);
    }
    std::vector<QString> Column(int column) const
    {
        std::vector<QString> texts;
        const QAbstractItemModel* model = List()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts.push_back(model->index(row, column).data().toString());
        return texts;
    }
    /// The archive opened last.
    std::string LastArchive() const { return m_dir / ("a" + std::to_string(m_count) + ".snarv"); }
    /// The point on the label of the tree item for `folderPath`.
    QPoint LabelOf(const std::string& folderPath) const
    {
        const QRect rect = Tree()->visualRect(test::FindTreeItem(Tree(), folderPath));
        return QPoint(rect.left() + Tree()->iconSize().width() + 8, rect.center().y());
    }

    TestDir m_dir;
    std::unique_ptr<ExplorerRun> m_run;
    int m_count = 0;
};


} // namespace vantrel::test
