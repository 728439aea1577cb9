// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/StopOnSignals.h"

#include <csignal>

#include "unpack/CopyStop.h"

namespace vantrel {

namespace {

// Hands three termination signals to RequestCopyStop through one handler with C linkage, which
// does nothing else.
extern "C" void StopCopy(int signalNumber) { RequestCopyStop(signalNumber); }

} // namespace

void StopCopiesOnSignals()
{
    struct sigaction action {};
    action.sa_handler = StopCopy;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        // The earlier disposition is known only once the new one is installed, so an ignored
        // signal is set back afterwards.
        if (sigaction(signalNumber, &action, &before) == 0 && before.sa_handler == SIG_IGN)
            sigaction(signalNumber, &before, nullptr);
    }
}

} // namespace vantrel
