// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "base/OwnedFd.h"

namespace vantrel {

/// The scratch root: the user's temporary directory ($XDG_RUNTIME_DIR when it
/// is an absolute path, else $TMPDIR, else /tmp) followed by "Vantrel/".
/// Computed from the environment; nothing on disk is touched.
std::string DefaultScratchRoot();

/// `path` without its trailing '/' characters ("/" stays "/"). A trailing slash
/// would make the kernel follow a symbolic link that O_NOFOLLOW is meant to refuse.
std::string WithoutTrailingSlashes(const std::string& path);

/// Opens `root` as a directory, refusing a symbolic link, and keeps it only when
/// it is a directory owned by the effective user with no access for group or
/// others. The checks run on the open descriptor, so a link planted in the
/// root's place cannot pass them. Holds no descriptor when the root fails.
OwnedFd OpenScratchRoot(const std::string& root);

/// Creates `directory` with mode 0700 when nothing stands at its place yet, and
/// the directories above it when they are missing. Something already standing
/// there is left as it is; nothing is reported.
void CreatePrivateDirectory(const std::string& directory);

/// Creates the root with mode 0700 when nothing stands at its place yet (and the
/// directories above it when they are missing), then opens it as OpenScratchRoot
/// does. Something already standing there is left as it is.
OwnedFd OpenOrCreateScratchRoot(const std::string& root);

} // namespace vantrel
