#include <QApplication>
#include <gtest/gtest.h>

#include "TestHome.h"

int main(int argc, char** argv)
{
    // Before QApplication, which reads the environment once.
    vantrel::test::SetUpPrivateHome();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    vantrel::test::RemovePrivateHome();
    return result;
}
