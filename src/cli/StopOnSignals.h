// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vantrel {

/// From here on Ctrl+C, SIGTERM and SIGHUP stop the copy under way instead of
/// ending the program in the middle of a file: the handler only sets a flag
/// (RequestCopyStop), the copy looks at it between its chunks (and a call it
/// interrupts returns, since SA_RESTART is not set), and the unfinished file
/// is discarded. A second signal ends the program at once, as it would have
/// without this. A signal ignored from the start (nohup) stays ignored.
void StopCopiesOnSignals();

} // namespace vantrel
