// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace vantrel {

/// Asks the copy of a stored file that is under way to stop, from a signal
/// handler (Ctrl+C, SIGTERM or SIGHUP while unsnarv extracts): only a flag is
/// set, which is safe there. The copy looks at it between its chunks, so even
/// a file of gigabytes stops at once; its unfinished file is discarded.
/// `signalNumber` is what CopyStopSignal tells afterwards.
void RequestCopyStop(int signalNumber) noexcept;

/// The signal number that RequestCopyStop was given; 0 while none was.
int CopyStopSignal() noexcept;

/// Forgets the request, so that a test can ask again.
void ClearCopyStop() noexcept;

/// A copy that RequestCopyStop ended before its file was whole. Nothing of it
/// is left under any name, and what stood at its name stands as it was.
class CopyStopped : public std::runtime_error {
public:
    CopyStopped(std::string destination, int signalNumber)
        : std::runtime_error("\"" + destination + "\" was not finished"), m_destination(std::move(destination)),
          m_signal(signalNumber)
    {
    }

    /// The file that was not finished, as the copy was asked to name it.
    const std::string& Destination() const { return m_destination; }
    int Signal() const { return m_signal; }

private:
    std::string m_destination;
    int m_signal;
};

} // namespace vantrel
