// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel {

/// Copies up to `size` bytes of the open file `from`, starting at `offset`, to
/// the open file `to` at its own position, which advances by what it receives,
/// without passing them through our memory. Returns the bytes that `to`
/// received. It stops early at the end of `from` and wherever the kernel cannot
/// or will not copy (another file system, a special file, a limit, an error),
/// and between its chunks once RequestCopyStop was asked; the caller goes on
/// from there through a buffer, whose read and write then report which side
/// failed.
///
/// From an offset on a page boundary the kernel copies as it copies whole files
/// (copy_file_range, which some file systems turn into a shared extent). From
/// any other offset, copy_file_range's own pipe of 16 pages leaves each round
/// 43 bytes short of a page boundary of the destination (for a start at byte
/// 43), so the destination is built of small, partly written folios: five times
/// as many for a gigabyte, and half again the time. There the bytes go through a
/// pipe of our own in rounds of 256 KiB that end on the destination's page
/// boundaries, which the kernel fills with whole large folios.
std::size_t CopyInKernel(int from, std::uint64_t offset, int to, std::size_t size);

} // namespace vantrel
