// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include <QApplication>
#include <gtest/gtest.h>

#include "XvfbServer.h"

namespace vantrel::test {

/// A private X server for this test process, and a QApplication on it with Qt's
/// xcb platform; started when the tests run, not when CTest lists them.
class XvfbApplication : public testing::Environment {
public:
    /// `screen` as Xvfb takes it ("1280x800x24"); `scaleFactor`, when given,
    /// becomes QT_SCALE_FACTOR, which Qt reads once, when the application is made.
    XvfbApplication(int& argc, char** argv, std::string screen, std::string scaleFactor = {});

    /// Why the tests skip (no Xvfb on the machine); empty when the server runs.
    static const std::string& SkipReason() { return s_skipReason; }
    /// The server's ":N", for the programs a test starts on it.
    static const std::string& Display() { return s_display; }

    void SetUp() override;
    void TearDown() override;

private:
    static inline std::string s_skipReason;
    static inline std::string s_display;

    int& m_argc;
    char** m_argv;
    std::string m_screen;
    std::string m_scaleFactor;
    std::unique_ptr<XvfbServer> m_server;
    std::unique_ptr<QApplication> m_app;
};

} // namespace vantrel::test
