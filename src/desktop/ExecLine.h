// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"

namespace vantrel {

/// An Exec line that cannot be run as it stands without a shell: bad quoting,
/// an unknown or misplaced field code, shell syntax outside quotes.
class ExecLineError : public Error {
public:
    ExecLineError(const std::string& entryPath, const std::string& what);
};

/// What the field codes other than the files stand for.
struct ExecContext {
    std::string icon;      ///< %i: "--icon" and this, when not empty
    std::string name;      ///< %c: the application's name as shown
    std::string entryPath; ///< %k: where the desktop entry was read; also the errors' path
};

/// One argument of an Exec line with its quoting undone; field codes still in it.
struct ExecArgument {
    std::string text;
    bool quoted = false;
};

/// The arguments of `exec` (a string value, its own escapes already undone),
/// split as the Desktop Entry rules say: arguments apart at spaces; an argument
/// holding a reserved character written in double quotes, with `"`, `` ` ``,
/// `$` and `\` escaped by a backslash inside. Throws ExecLineError for an
/// unclosed quote, an unknown escape, a quote that does not enclose a whole
/// argument and a reserved character outside quotes: such a line was written
/// for a shell, and without one it would mean something else.
std::vector<ExecArgument> SplitExecLine(std::string_view exec, const std::string& entryPath);

/// True when `exec` takes files (it has %f, %F, %u or %U); false also when it
/// cannot be split.
bool ExecLineTakesFiles(std::string_view exec);

/// The commands that start `exec` on `files` (absolute paths), one argument
/// vector per process: %F and %U give all files to one process, %f and %u one
/// process per file. %f %F stand for paths, %u %U for file: URLs, %i for
/// "--icon" and the icon, %c for the name, %k for the entry's path, %% for %;
/// the deprecated %d %D %n %N %v %m are dropped. A code's expansion is never
/// read again, so a file named "%u" or "-e x" stays one argument as it is; a
/// relative path is refused, so that no file can pass for an option. Throws
/// ExecLineError for what SplitExecLine refuses and for field codes in the
/// program's name, inside quotes, more than one of the file codes, and %F, %U
/// or %i within a longer argument.
std::vector<std::vector<std::string>> ExpandExecLine(std::string_view exec, const std::vector<std::string>& files,
                                                     const ExecContext& context);

/// `path` as a file: URL, every byte outside the unreserved set and '/'
/// percent-encoded.
std::string FileUrl(std::string_view path);

} // namespace vantrel
