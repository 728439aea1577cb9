// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What an attacker or an unlucky user can leave in the way of an unpack, as
// one table for unsnarv and for the window's two commands: each case arranges
// a scene (a target with something planted in it, a victim file outside, the
// archive), may change the archive between loading and unpacking, and says
// what must stand inside and outside the target afterwards.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "WhatStands.h"

namespace vantrel::test {

/// Where a case plays.
struct Scene {
    std::filesystem::path dir;     ///< the test's directory: archive, victim, what lies outside the target
    std::filesystem::path out;     ///< the target, dir/out, made empty
    std::string landing;           ///< where the folder d\ lands below the target: "d/", or "" for the file command
    std::filesystem::path archive; ///< dir/x.snarv unless the case moves it
    std::string archiveBytes;      ///< what the archive holds

    /// The path of `name` of the folder d\ once unpacked.
    std::filesystem::path At(const std::string& name) const { return out / (landing + name); }
    /// `name` (of the folder d\) relative to the target, as WhatStands spells it.
    std::string Rel(const std::string& name) const { return landing + name; }
};

/// How the unpack ends: every file written (unsnarv's exit 0, no box), entries
/// skipped with a warning (exit 1, one warning box), or an error that ends it
/// at a file (exit 2, the error box).
enum class Outcome { Written, Skipped, Failed };

struct HostileCase {
    const char* label;
    std::vector<StoredFile> files;                 ///< all in the folder d\ (or d\ itself)
    void (*arrange)(Scene& scene);                 ///< after the archive is written, before it is loaded
    void (*afterLoad)(const Scene& scene);         ///< between loading and unpacking; null for none
    bool needsRoot;                                ///< plants what only root may make
    bool needsFolder;                              ///< plays only where d\ lands in a folder of its own
    Outcome outcome;
    const char* says;                              ///< in the warning or the error
    Standing (*inside)(const Scene& scene);        ///< what stands in the target afterwards
    Standing (*outside)(const Scene& scene);       ///< what stands beside it (victim, archive) afterwards
};

/// The table. Every case but the two controls (a directory at the name, the
/// same stored name twice) failed before files were created new and checked
/// against the archive; the linked directory on the way, once a control that
/// was followed, failed before the walk from the target's descriptor.
const std::vector<HostileCase>& HostileCases();

/// A test name for case `c`: its label's letters and digits, '_' between words.
std::string HostileCaseName(const HostileCase& c);

/// What a failing test prints of the case: its label.
void PrintTo(const HostileCase& c, std::ostream* os);

/// Writes the case's archive and lays out the scene in `dir` (which must be
/// empty), then runs the case's arrange.
Scene MakeScene(const HostileCase& c, const std::filesystem::path& dir, const std::string& landing);

/// What stands in the scene's directory outside the target.
Standing OutsideTarget(const Scene& scene);

} // namespace vantrel::test
