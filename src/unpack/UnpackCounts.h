// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace vantrel {

/// What one unpack did, as both programs sum it up at its end.
struct UnpackCounts {
    std::size_t entries = 0;  ///< the entries it took (Begin's count), also any not reached
    std::size_t written = 0;  ///< stored files written
    std::size_t folders = 0;  ///< folder entries made
    std::size_t skipped = 0;  ///< entries left out, each reported to the observer
    std::size_t failed = 0;   ///< files that could not be written, the unpack going on after each
    std::size_t existing = 0; ///< files left as they stood at their destination (Overwrite::Never, the answer Skip)
};

} // namespace vantrel
