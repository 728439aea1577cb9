// SPDX-License-Identifier: GPL-3.0-or-later
#include "XvfbApplication.h"

#include <cstdlib>
#include <utility>

namespace vantrel::test {

// Brings up the X server first and the QApplication on it second, and takes them down in the
// opposite order.
XvfbApplication::XvfbApplication(int& argc, char** argv, std::string screen, std::string scaleFactor)
    : m_argc(argc), m_argv(argv), m_screen(std::move(screen)), m_scaleFactor(std::move(scaleFactor))
{
}

void XvfbApplication::SetUp()
{
    m_server = std::make_unique<XvfbServer>(m_screen);
    s_skipReason = m_server->SkipReason();
    if (!s_skipReason.empty())
        return;
    // A failed assertion returns from SetUp, so no QApplication is made without a display.
    ASSERT_EQ(m_server->Failure(), "");
    s_display = m_server->Display();
    // The environment must be set before the QApplication is constructed, since Qt picks its
    // platform and display there.
    setenv("DISPLAY", s_display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!m_scaleFactor.empty())
        setenv("QT_SCALE_FACTOR", m_scaleFactor.c_str(), 1);
    // Qt's own file dialog, which a test can drive, wherever a desktop's would stand.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
}

void XvfbApplication::TearDown()
{
    // The application goes while its X connection still has a server.
    m_app.reset();
    m_server.reset();
}

} // namespace vantrel::test
