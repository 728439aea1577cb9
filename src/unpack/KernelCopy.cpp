// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/KernelCopy.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "base/OwnedFd.h"
#include "unpack/CopyStop.h"

namespace vantrel {

namespace {

// One copy_file_range call moves at most this much, so that a huge stated size
// is never handed to the kernel in one piece, and a stop that was asked for
// (RequestCopyStop) is seen within a few hundredths of a second.
constexpr std::size_t kKernelCopyChunk = std::size_t{64} << 20;

constexpr std::uint64_t kPageSize = 4096;

// Rounds through our own pipe: large enough that the destination's folios are
// large and the calls few; larger rounds (512 KiB) measured slower again here,
// the kernel then allocating folios of a size it keeps no free list of.
constexpr std::size_t kPipeRound = std::size_t{256} << 10;
// A round from an offset off a page boundary spans one page more than it holds.
constexpr int kPipeSize = 2 * kPipeRound;

std::size_t CopyFileRange(int from, std::uint64_t offset, int to, std::size_t size)
{
    auto at = static_cast<off_t>(offset);
    std::size_t copied = 0;
    while (copied < size && CopyStopSignal() == 0) {
        const std::size_t want = std::min(size - copied, kKernelCopyChunk);
        const ssize_t got = ::copy_file_range(from, &at, to, nullptr, want, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        copied += static_cast<std::size_t>(got);
    }
    return copied;
}

/// Moves `size` bytes from the pipe to `to`; returns what `to` received.
std::size_t Drain(int pipeFd, int to, std::size_t size)
{
    std::size_t moved = 0;
    while (moved < size) {
        const ssize_t put = ::splice(pipeFd, nullptr, to, nullptr, size - moved, SPLICE_F_MOVE);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        moved += static_cast<std::size_t>(put);
    }
    return moved;
}

/// Through a pipe of our own, in rounds that end on the destination's page
/// boundaries; nothing when no such pipe can be had.
std::optional<std::size_t> CopyThroughPipe(int from, std::uint64_t offset, int to, std::size_t size)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    const OwnedFd readEnd(ends[0]);
    const OwnedFd writeEnd(ends[1]);
    if (::fcntl(writeEnd.Get(), F_SETPIPE_SZ, kPipeSize) < kPipeSize)
        return std::nullopt;
    auto at = static_cast<loff_t>(offset);
    std::size_t copied = 0;
    while (copied < size && CopyStopSignal() == 0) {
        const std::size_t want = std::min(size - copied, kPipeRound);
        const ssize_t got = ::splice(from, &at, writeEnd.Get(), nullptr, want, SPLICE_F_MOVE);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const std::size_t moved = Drain(readEnd.Get(), to, static_cast<std::size_t>(got));
        copied += moved;
        // What stays in the pipe is dropped with it; the caller reads it again.
        if (moved < static_cast<std::size_t>(got))
            break;
    }
    return copied;
}

} // namespace

std::size_t CopyInKernel(int from, std::uint64_t offset, int to, std::size_t size)
{
    if (offset % kPageSize != 0 && size > kPipeRound) {
        if (const std::optional<std::size_t> copied = CopyThroughPipe(from, offset, to, size))
            return *copied;
    }
    return CopyFileRange(from, offset, to, size);
}

} // namespace vantrel
