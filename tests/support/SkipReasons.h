// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a test needs of the machine beyond an ordinary user's rights (handing a
// file to another user, root's reading of any file) or a device that a build
// chroot may lack (a pseudo-terminal), and the reason it skips with when the
// machine does not give it. Every check is made by trying, not by the user id:
// the root of a user namespace is uid 0 and still cannot give a file to a user
// the namespace does not map, and an ordinary user may hold a capability.

#include <string>
#include <string_view>

#include <linux/capability.h>
#include <sys/types.h>

#include <gtest/gtest.h>

/// Skips the running test with `why` unless it is empty. A macro, since
/// GTEST_SKIP() returns from the function it stands in; its own `else` keeps
/// an `else` that follows it for the caller's `if`.
#define VANTREL_SKIP_WHEN(why)                                                                                    \
    if (const std::string vantrelSkipReason = (why); vantrelSkipReason.empty()) {                                 \
    } else                                                                                                        \
        GTEST_SKIP() << vantrelSkipReason

namespace vantrel::test {

/// The user the tests hand files and folders to: nobody.
inline constexpr uid_t kAnotherUser = 65534;

/// Why this process cannot make a file kAnotherUser's (chown), empty when it can.
const std::string& WhyNoChownToAnotherUser();

/// Why this machine gives no pseudo-terminal (no devpts at /dev/pts, as in a
/// build chroot), empty when a terminal's both ends open.
const std::string& WhyNoPseudoTerminal();

/// For its lifetime, the modes of files bind the calling thread as they bind
/// an ordinary user: root's overrides of the rights to read, write and search
/// are dropped from the thread's effective capabilities and raised again at
/// the end. A test of a file it may not read runs so as root too.
class ScopedFileModesBind {
public:
    ScopedFileModesBind();
    ~ScopedFileModesBind();
    ScopedFileModesBind(const ScopedFileModesBind&) = delete;
    ScopedFileModesBind& operator=(const ScopedFileModesBind&) = delete;

    /// Why a file of mode 000 still opens for reading, empty when it does not.
    const std::string& Why() const { return m_why; }

private:
    __user_cap_data_struct m_saved[_LINUX_CAPABILITY_U32S_3] {};
    bool m_dropped = false;
    std::string m_why;
};

/// The rows of a table that the machine cannot run: the test runs the others,
/// then skips, naming each row left out and why (a failure of a row that ran
/// still fails the test).
class RowsLeftOut {
public:
    /// Whether the row runs: true when `why` is empty, otherwise the row is noted.
    bool Runs(std::string_view row, const std::string& why);
    /// The reason to skip with once the other rows ran; empty when every row ran.
    const std::string& Why() const { return m_why; }

private:
    std::string m_why;
};

} // namespace vantrel::test
