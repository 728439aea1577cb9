// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <gtest/gtest.h>

#include "TestHome.h"

int main(int argc, char** argv)
{
    // Before QApplication, which reads the environment once.
    vantrel::test::SetUpPrivateHome();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own file dialog, which the tests can drive, wherever a desktop's would stand.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    vantrel::test::RemovePrivateHome();
    return result;
}
