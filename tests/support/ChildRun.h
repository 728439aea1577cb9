#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "ToolRun.h"

namespace vantrel::test {

/// Runs the built `unsnarv` as RunUnsnarv does, with the file-size limit set in
/// the child only and SIGXFSZ ignored, so that a write past the limit fails
/// with EFBIG as a full disk would, instead of killing the program.
ToolResult RunUnsnarvWithFileSizeLimit(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                                       rlim_t fileSizeLimit);

} // namespace vantrel::test
