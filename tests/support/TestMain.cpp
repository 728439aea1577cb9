// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "TestHome.h"

// Runs the linked GoogleTest tests inside a private home and returns their result.
int main(int argc, char** argv)
{
    vantrel::test::SetUpPrivateHome();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    vantrel::test::RemovePrivateHome();
    return result;
}
