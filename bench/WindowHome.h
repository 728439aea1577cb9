#pragma once

#include <filesystem>

namespace vantrel::bench {

/// Makes the viewer keep its settings, desktop registration and scratch folder
/// below `home` (HOME and the XDG directories there, offscreen). The scratch
/// root is fixed when the application object is constructed, so this must
/// happen before the process starts: returns true when the process already
/// lives below `home`, else sets the environment and returns false, and the
/// caller starts itself again (StartAgain).
bool LivesBelow(const std::filesystem::path& home);

/// Runs this program again with the same arguments and the environment that
/// LivesBelow set; returns only when that fails.
void StartAgain(char** argv);

} // namespace vantrel::bench
