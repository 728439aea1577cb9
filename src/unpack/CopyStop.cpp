// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/CopyStop.h"

#include <csignal>

namespace vantrel {

namespace {

// Keeps the stop request in one process-wide number, volatile sig_atomic_t so that a signal
// handler may store it.
volatile std::sig_atomic_t g_stopSignal = 0;

} // namespace

// A later request overwrites an earlier one.
void RequestCopyStop(int signalNumber) noexcept { g_stopSignal = signalNumber; }

int CopyStopSignal() noexcept { return g_stopSignal; }

void ClearCopyStop() noexcept { g_stopSignal = 0; }

} // namespace vantrel
