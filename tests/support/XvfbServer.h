// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <sys/types.h>

namespace vantrel::test {

/// A private X server (Xvfb) for one test process, on a display it picks
/// itself, ended with the object.
class XvfbServer {
public:
    /// Starts Xvfb with one screen of `screen` ("1280x800x24") and waits until it
    /// takes clients. Where Xvfb is not installed, SkipReason() says so.
    explicit XvfbServer(const std::string& screen);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    /// ":N" while the server runs; empty when it does not.
    const std::string& Display() const { return m_display; }
    /// Why the tests that need it skip (no Xvfb on the machine); empty when it runs.
    const std::string& SkipReason() const { return m_skipReason; }
    /// What went wrong when Xvfb is there but did not start; empty otherwise.
    const std::string& Failure() const { return m_failure; }

private:
    pid_t m_server = 0;
    std::string m_display;
    std::string m_skipReason;
    std::string m_failure;
};

} // namespace vantrel::test
