// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The threads that work ahead of a command (copying small files for an
// unpack, reading them for a pack), chosen for one test whatever the machine
// has: none, so that each file is taken only in its turn, or some, so that
// the work ahead is really done.
#include "base/AheadWork.h"

namespace vantrel::test {

class AheadThreads {
public:
    explicit AheadThreads(unsigned threads) { SetAheadThreadsForTests(threads); }
    ~AheadThreads() { SetAheadThreadsForTests(std::nullopt); }
    AheadThreads(const AheadThreads&) = delete;
    AheadThreads& operator=(const AheadThreads&) = delete;
};

} // namespace vantrel::test
