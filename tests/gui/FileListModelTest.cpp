// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "views/FileListModel.h"

namespace vantrel {
namespace {

using Row = FileListModel::Row;

// Reads the display text of one column through the model's own index() and data(), top row first,
// so a comparison checks the order of the rows and their wording together. A cell without data
// comes back as an empty string, which is how blank rows show up in the lists below.
std::vector<QString> Column(const FileListModel& model, int column)
{
    std::vector<QString> texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts.push_back(model.index(r, column).data().toString());
    return texts;
}

TEST(FileListModelTest, OrdersByNameAsUsersExpectAndShowsEveryColumn)
{
    FileListModel model;
    // Created before the first SetRows so that it also watches the model's change signals; Fatal
    // ends the test program at the first inconsistency.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetRows({{"b.txt", 1025, 10, 0}, {"A.txt", 1024, 0, 1}, {"c.txt", 1048577, -7, 2},
                   {"File10", 0, 0, 3}, {"file2", 1048576, 0, 4}, {"b.txt", 5, 99, 5}},
                  "docs\\img\\", CodePage::Auto());
    // Case is ignored and digits compare as numbers, so file2 stands before File10. The two b.txt
    // rows keep the order they were given in, 1025 bytes before 5.
    EXPECT_EQ(Column(model, kColumnName),
              (std::vector<QString>{"A.txt", "b.txt", "b.txt", "c.txt", "file2", "File10"}));
    // The unit changes only above each limit: 1024 is still shown in bytes and 1025 as 1 KB,
    // 1048576 as 1024 KB and 1048577 as 1.00 MB.
    EXPECT_EQ(Column(model, kColumnSize),
              (std::vector<QString>{"1024", "1 KB", "5", "1.00 MB", "1024 KB", "0"}));
    EXPECT_EQ(Column(model, kColumnPosition),
              (std::vector<QString>{"0", "10", "99", "-7", "0", "0"}));
    EXPECT_EQ(Column(model, kColumnNumber),
              (std::vector<QString>{"1", "0", "5", "2", "4", "3"}));
    for (const QString& path : Column(model, kColumnPath))
        EXPECT_EQ(path, "docs\\img\\");
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(first.data(FileListModel::NameBytesRole).toByteArray(), QByteArray("A.txt"));
    EXPECT_EQ(first.data(FileListModel::SizeRole).toInt(), 1024);
    EXPECT_EQ(first.data(FileListModel::KindRole).toInt(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "File Name");
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), "File Number");
    EXPECT_FALSE(model.flags(first) & Qt::ItemIsDragEnabled);

    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(FileListModelTest, BlankRowsStandAfterTheRowsAwhileAndAddNothing)
{
    FileListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetRows({{"a", 5, 0, 0}, {"b", -3, 5, 1}, {"c", 7, 5, 2}}, "d\\", CodePage::Auto());
    std::vector<std::int64_t> sums;
    model.SumSizes(sums);
    // One entry more than there are rows: entry n is the total of the first n sizes, here 0, 5, 5
    // + 0, 5 + 7.
    EXPECT_EQ(sums, (std::vector<std::int64_t>{0, 5, 5, 12})); // the negative size adds nothing
    // Without this flag, a callback that was never called would let its checks pass unseen.
    bool ran = false;
    model.AddBlankRowsWhile(2, [&] {
        ran = true;
        EXPECT_EQ(model.rowCount(), 5);
        EXPECT_EQ(Column(model, kColumnName), (std::vector<QString>{"a", "b", "c", "", ""}));
        EXPECT_TRUE(model.index(4, kColumnCount - 1).isValid());
        EXPECT_FALSE(model.index(5, 0).isValid());
        EXPECT_FALSE(model.index(4, 0).data(FileListModel::NameBytesRole).isValid());
        model.SumSizes(sums);
        // The two blank rows repeat the last total, 12.
        EXPECT_EQ(sums, (std::vector<std::int64_t>{0, 5, 5, 12, 12, 12}));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(Column(model, kColumnName), (std::vector<QString>{"a", "b", "c"}));
    // Taken away again when what runs meanwhile throws.
    EXPECT_THROW(model.AddBlankRowsWhile(4, [] { throw std::runtime_error("no memory"); }), std::runtime_error);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(Column(model, kColumnName), (std::vector<QString>{"a", "b", "c"}));
}

} // namespace
} // namespace vantrel
