// SPDX-License-Identifier: GPL-3.0-or-later
#include "SkipReasons.h"

#include <cerrno>
#include <cstring>
#include <cstdlib>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "TestFiles.h"

namespace vantrel::test {

namespace {

// Finds out by trying whether this process can do what certain tests need, and gives the answer as
// text: empty when it can, otherwise the reason for leaving the test out. The two probes for
// ownership and pseudo-terminals run once per process, while each ScopedFileModesBind drops
// capabilities and probes afresh. RowsLeftOut gathers such reasons for the rows of a table. Cause
// reads errno, so no other call that may change it should come between the failure and Cause.
std::string Cause(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

std::string ProbeChown()
{
    const TestDir dir;
    const std::string probe = dir / "probe";
    WriteBytes(probe, "");
    // A trial says more than a check for uid 0: in a user namespace that does not map the other
    // uid, this fails even for its root.
    if (::lchown(probe.c_str(), kAnotherUser, kAnotherUser) == 0)
        return {};
    return "handing a file to another user (uid " + std::to_string(kAnotherUser) + ") needs root outside a "
           "user namespace (" + Cause("chown") + ")";
}

std::string ProbePseudoTerminal()
{
    const std::string why = "no pseudo-terminal here, as where no devpts is mounted at /dev/pts (";
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return why + Cause("posix_openpt") + ")";
    // Each step needs the one before, as the slave opens only once it is granted and unlocked. The
    // first failure ends the chain, and its text is built before the master is closed, which could
    // change errno.
    std::string failed;
    if (::grantpt(master) != 0)
        failed = Cause("grantpt");
    else if (::unlockpt(master) != 0)
        failed = Cause("unlockpt");
    else if (const char* name = ::ptsname(master); name == nullptr)
        failed = Cause("ptsname");
    else if (const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC); slave < 0)
        failed = Cause(name);
    else
        ::close(slave);
    ::close(master);
    return failed.empty() ? failed : why + failed + ")";
}

bool Capabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3])
{
    // Version 3 spreads the capability bits over two 32-bit words, hence the array; pid 0 means
    // the calling thread.
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

/// Sets the calling thread's capabilities alone: the raw call, since glibc's
/// wrappers of the kind change every thread of the process.
bool SetCapabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3])
{
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

const std::string& WhyNoChownToAnotherUser()
{
    // The first call settles the answer; a later change of the process's rights is not noticed.
    static const std::string why = ProbeChown();
    return why;
}

const std::string& WhyNoPseudoTerminal()
{
    static const std::string why = ProbePseudoTerminal();
    return why;
}

ScopedFileModesBind::ScopedFileModesBind()
{
    if (Capabilities(m_saved)) {
        __user_cap_data_struct bound[_LINUX_CAPABILITY_U32S_3];
        std::memcpy(bound, m_saved, sizeof bound);
        // Only the effective bits are cleared. The permitted ones stay, which lets the destructor
        // raise them again. CAP_DAC_READ_SEARCH is 2, so it is bit 2 of word 0.
        for (const unsigned capability : {unsigned{CAP_DAC_OVERRIDE}, unsigned{CAP_DAC_READ_SEARCH}})
            bound[capability / 32].effective &= ~(1u << (capability % 32));
        m_dropped = SetCapabilities(bound);
    }
    // The probe runs whether or not the drop worked, since an ordinary user is bound by file modes
    // without it. It has to come after the drop to show its effect.
    const TestDir dir;
    const std::string probe = dir / "unreadable";
    WriteBytes(probe, "");
    std::filesystem::permissions(probe, std::filesystem::perms::none);
    if (const int fd = ::open(probe.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::close(fd);
        // A refusal with EACCES is the wanted outcome and leaves m_why empty.
        m_why = "this process reads a file of mode 000 and cannot give up that right";
    } else if (errno != EACCES) {
        m_why = "a file of mode 000 does not open as an ordinary user's would (" + Cause("open") + ")";
    }
}

ScopedFileModesBind::~ScopedFileModesBind()
{
    // m_dropped implies that m_saved was filled. Capabilities belong to a thread, so the object
    // must end on the thread that made it.
    if (m_dropped)
        SetCapabilities(m_saved);
}

bool RowsLeftOut::Runs(std::string_view row, const std::string& why)
{
    if (why.empty())
        return true;
    // Two rows left out read "not run here: a (x); b (y)".
    m_why += (m_why.empty() ? "not run here: " : "; ") + std::string(row) + " (" + why + ")";
    return false;
}

} // namespace vantrel::test
