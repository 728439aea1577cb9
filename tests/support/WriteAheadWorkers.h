// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The threads that copy small files ahead of an unpack, chosen for one test
// whatever the machine has: none, so that each entry is taken only in its
// turn, or some, so that the copies ahead are really made.
#include "unpack/WriteAhead.h"

namespace vantrel::test {

class WriteAheadWorkers {
public:
    explicit WriteAheadWorkers(unsigned workers) { SetWriteAheadWorkersForTests(workers); }
    ~WriteAheadWorkers() { SetWriteAheadWorkersForTests(std::nullopt); }
    WriteAheadWorkers(const WriteAheadWorkers&) = delete;
    WriteAheadWorkers& operator=(const WriteAheadWorkers&) = delete;
};

} // namespace vantrel::test
