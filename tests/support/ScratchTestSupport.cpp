// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScratchTestSupport.h"

#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::test {

namespace fs = std::filesystem;

// Gives tests a directory tree to work in, ways to look at it, and scoped changes to process
// state. ScratchTest brackets each test: SetUp records the number of open descriptors and TearDown
// compares it with the number then. The scoped classes make their change in the constructor and
// undo it in the destructor, so nested objects that touch the same setting must end in reverse
// order.
std::size_t OpenDescriptorCount()
{
    std::size_t count = 0;
    // The iterator's own descriptor is listed here too; it is in both counts that a test compares,
    // so it cancels out.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

std::size_t LowestFreeDescriptor()
{
    // POSIX gives open the lowest free number, so the probe's own number is the answer, and
    // closing it frees that number again.
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("no descriptor free");
    ::close(fd);
    return static_cast<std::size_t>(fd);
}

void MakeTree(const fs::path& base, const std::vector<std::string>& relativePaths)
{
    for (const std::string& relative : relativePaths) {
        if (relative.ends_with('/')) {
            fs::create_directories(base / relative);
        } else {
            // Parents need not be listed, and directories that exist already are no error, so the
            // paths may come in any order.
            fs::create_directories((base / relative).parent_path());
            WriteBytes(base / relative, "x");
        }
    }
}

std::vector<std::string> Snapshot(const fs::path& dir)
{
    std::vector<std::string> lines;
    for (const std::string& relative : ListTree(dir)) {
        struct stat st {};
        lstat((dir / relative).c_str(), &st);
        // The mode is in decimal with its type bits: a regular file of mode 0600 gives 33152.
        lines.push_back(relative + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_uid));
    }
    return lines;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name)
{
    // Copied, since setenv may invalidate what getenv returned. An unset variable leaves m_old
    // empty, which the destructor tells apart from one set to "".
    if (const char* old = std::getenv(name))
        m_old = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_old)
        setenv(m_name, m_old->c_str(), 1);
    else
        unsetenv(m_name);
}

DescriptorLimit::DescriptorLimit(std::size_t limit)
{
    rlimit current{};
    if (getrlimit(RLIMIT_NOFILE, &current) != 0)
        throw std::runtime_error("getrlimit failed");
    m_saved = current.rlim_cur;
    // Only the soft limit moves; with the hard limit left alone, the destructor may raise it again
    // without privileges. The limit is one above the highest number allowed: 7 still permits
    // descriptor 6.
    current.rlim_cur = limit;
    if (setrlimit(RLIMIT_NOFILE, &current) != 0)
        throw std::runtime_error("setrlimit failed");
}

DescriptorLimit::~DescriptorLimit()
{
    rlimit current{};
    getrlimit(RLIMIT_NOFILE, &current);
    current.rlim_cur = m_saved;
    setrlimit(RLIMIT_NOFILE, &current);
}

namespace {

bool SetImmutable(const fs::path& path, bool immutable)
{
    // O_NONBLOCK keeps a FIFO from blocking the open, and O_NOFOLLOW makes a symbolic link fail
    // instead of changing its target.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // The flags are read first so that the file's other attributes survive the write.
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

// m_path must stay declared before m_holds, whose initializer reads it.
ScopedImmutable::ScopedImmutable(fs::path path) : m_path(std::move(path)), m_holds(SetImmutable(m_path, true)) {}

ScopedImmutable::~ScopedImmutable()
{
    if (m_holds)
        SetImmutable(m_path, false);
}

void ScratchTest::SetUp()
{
    fs::permissions(m_dir.Path(), fs::perms::owner_all, fs::perm_options::replace);
    m_root = m_dir / "Vantrel/";
    // Counted last, so that whatever the fixture itself holds open belongs to the baseline.
    m_descriptors = OpenDescriptorCount();
}

void ScratchTest::MakeRoot(const std::vector<std::string>& tree)
{
    fs::create_directory(RootPath());
    // create_directory's mode depends on the umask (0755 under 022), so 0700 is set explicitly.
    fs::permissions(RootPath(), fs::perms::owner_all, fs::perm_options::replace);
    MakeTree(RootPath(), tree);
}

void ScratchTest::TearDown()
{
    // The test body's locals are gone by now, but members of a derived fixture still live, and
    // descriptors they opened during the test would count.
    EXPECT_EQ(OpenDescriptorCount(), m_descriptors) << "a descriptor was left open";
}

} // namespace vantrel::test
