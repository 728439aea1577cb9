// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ToolMain.h"

#include <new>
#include <string>

#include "base/Error.h"
#include "base/Version.h"

namespace vantrel {

// Gives both tools the same ending for usage errors, help, version and failures: a text through
// the Console, then the matching exit status. ReportingErrors wraps the real work, and the other
// functions return a status that it can pass on.
int RefuseUsage(Console& console, std::string_view program, const std::exception& error)
{
    console.Complain(error.what(), "Try '" + std::string(program) + " --help' for more information.");
    return kExitError;
}

int PutHelp(Console& console, std::string_view text)
{
    console.Out().Put(text);
    console.Out().Flush();
    return kExitOk;
}

int PutVersion(Console& console, std::string_view program)
{
    console.Out().Put(program);
    console.Out().Put(" (VantrelExplorer) ");
    console.Out().Put(kVersion);
    console.Out().Put('\n');
    console.Out().Flush();
    return kExitOk;
}

int ReportingErrors(Console& console, const std::function<int()>& work)
{
    // An exception of another type, such as std::invalid_argument, passes through, so `work` has
    // to catch it itself.
    try {
        return work();
    } catch (const FormatError& error) {
        console.Complain(error.Headline(), error.Detail());
    } catch (const Error& error) {
        console.Complain(error.what());
    } catch (const std::bad_alloc&) {
        console.Complain("out of memory");
    }
    return kExitError;
}

} // namespace vantrel
