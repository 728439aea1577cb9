// SPDX-License-Identifier: GPL-3.0-or-later
// snarv: packs files and folders into a snarv archive, as unsnarv unpacks one.
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "archive/ByteStreams.h"
#include "archive/FormatLimitError.h"
#include "base/DigitGroups.h"
#include "base/Error.h"
#include "base/OwnedFd.h"
#include "cli/Console.h"
#include "cli/DisplayText.h"
#include "cli/PackCommandLine.h"
#include "cli/StopOnSignals.h"
#include "cli/ToolMain.h"
#include "encodings/CodePage.h"
#include "pack/ArchiveOutput.h"
#include "pack/LikeArchive.h"
#include "pack/PackOperand.h"
#include "pack/PackPlan.h"
#include "pack/PackTree.h"
#include "pack/PackWriter.h"
#include "unpack/CopyStop.h"

using namespace vantrel;

namespace {

/// The page the names are written in: -O, else the old archive's, else UTF-8.
CodePage ChosenPage(const PackCommandLine& line, const std::optional<LikeArchive>& like)
{
    if (line.codePage) {
        // A page that is refused here throws std::invalid_argument, which main reports without the
        // usage hint.
        CodePage page = CodePage::OfferedFromName(*line.codePage);
        if (page.IsAuto())
            throw PackUsageError("-O auto chooses a page for reading names; name the page to write them in "
                                 "(UTF-8, CP932, CP1252, ...)");
        return page;
    }
    // Reached only without -O, so an explicit page wins over the old archive's.
    if (like)
        return like->codePage;
    return CodePage::FromName("UTF-8");
}

/// Tells what the walk left out; true when something was skipped with a warning.
bool TellSkipped(const PackTree& tree, Console& console)
{
    // Becomes true for links and special files only; leaving out the archive itself keeps it
    // false.
    bool warned = false;
    for (const SkippedItem& skipped : tree.skipped) {
        const std::string quoted = "\"" + skipped.shown + "\"";
        switch (skipped.reason) {
        case SkippedItem::Reason::Link:
            console.Complain(quoted + " is a symbolic link; links below a PATH are not followed, skipped");
            warned = true;
            break;
        case SkippedItem::Reason::Special:
            console.Complain(quoted + " is not a regular file or folder (a socket, a FIFO or a device), skipped");
            warned = true;
            break;
        case SkippedItem::Reason::TheArchive:
            // As tar says of its own archive: not a fault of the command, so no warning's exit status.
            console.Complain(quoted + " is the archive being written; not packed into itself");
            break;
        }
    }
    return warned;
}

// The order matters: the page is settled and the output set up before the walk, and the plan is
// checked for refusals before the first byte is written. Complete comes last, so an exception on
// the way leaves the output uncompleted.
int Pack(const PackCommandLine& line, Console& console)
{
    std::vector<std::vector<std::string>> operands;
    for (const std::string& path : line.paths)
        operands.push_back(OperandPieces(path));

    std::optional<LikeArchive> like;
    if (line.like) {
        // With -O, the old archive is read with that same page. ChosenPage can be called before
        // `like` exists because -O makes it return early, and "-O auto" is refused before the old
        // archive is read.
        std::optional<CodePage> given;
        if (line.codePage)
            given = ChosenPage(line, std::nullopt);
        like = ReadLikeArchive(*line.like, given);
    }
    // With -O CP932 and --like this is CP932 again; with --like alone it is the old archive's
    // page, and with neither UTF-8.
    const CodePage page = ChosenPage(line, like);

    // As gzip does: an archive is no text for a terminal.
    if (line.archive == "-" && ::isatty(STDOUT_FILENO) == 1)
        throw PackUsageError("standard output is a terminal; an archive is not written there (redirect it)");
    // Has to exist before the walk, which asks it through NotToPack what to leave out.
    ArchiveOutput output(line.archive);
    std::string shownPrefix;
    // Declared out here so that the descriptor stays open after the branch that opens it, for the
    // walk below.
    OwnedFd root;
    if (line.directory) {
        shownPrefix = *line.directory;
        // Both "src" and "src/" give the prefix "src/", so a shown name gets one slash between
        // folder and path.
        if (shownPrefix.back() != '/')
            shownPrefix.push_back('/');
        // O_DIRECTORY makes the open fail at once when -C names something other than a folder.
        root = OwnedFd(::open(line.directory->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root)
            throw FileError(FileError::CauseFromErrno(errno), "open folder", *line.directory, errno);
    } else {
        // The prefix stays empty here, so shown names carry no "./".
        root = OwnedFd(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root)
            throw FileError(FileError::CauseFromErrno(errno), "open folder", ".", errno);
    }

    const PackTree tree = WalkOperands(root.Get(), shownPrefix, operands, output.NotToPack());
    const bool skipped = TellSkipped(tree, console);
    // The pointer is null without --like. The last argument is true when -O or the old archive
    // settled the page, and false when it is the UTF-8 default.
    const PackPlan plan = PlanPack(tree, page, like ? &*like : nullptr, line.codePage || like);
    if (!plan.refusals.empty()) {
        // Every refusal is told before giving up, so one run shows them all.
        for (const std::string& refusal : plan.refusals)
            console.Complain(refusal);
        console.Complain("nothing was written" +
                         std::string(output.ToStandardOutput() ? "" : " to \"" + output.Path() + "\""));
        return kExitError;
    }
    // Only a notice: packing goes on and the exit status stays as it is.
    if (plan.wroteBeyondAsciiByDefault)
        console.Complain("names beyond ASCII are written in UTF-8; the programs that read these archives "
                         "mostly expect their own code page: give it with -O (CP932, CP1252, ...)");

    // Installed only now, so during the walk and the planning a signal still has its usual effect.
    StopCopiesOnSignals();
    // With "-" the archive itself occupies standard output, and a name printed there would end up
    // among its bytes.
    const bool printLines = !line.quiet && !output.ToStandardOutput();
    FileSink sink(output.Out());
    WritePack(tree, plan, sink, [&](const std::string& shown) {
        if (printLines)
            console.PutLine(ForTerminal(shown));
    });
    // The sink is emptied into the output first, since Complete must not come before the last
    // bytes.
    sink.Flush();
    output.Complete();
    console.Out().Flush();

    // Told only after the archive is complete, and without effect on the exit status.
    if (like && like->bytesAfterData > 0) {
        const auto bytes = static_cast<std::int64_t>(like->bytesAfterData);
        console.Complain("the " + WithDigitGroups(bytes) + (bytes == 1 ? " byte" : " bytes") + " after the last stored file of \"" +
                         like->path + "\" are not packed");
    }
    return skipped ? kExitSkipped : kExitOk;
}

} // namespace

// Parsing stands outside ReportingErrors because a UsageError needs the hint to --help. Everything
// later runs inside it.
int main(int argc, char** argv)
{
    Console console("snarv");
    PackCommandLine line;
    try {
        line = ParsePackCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        return RefuseUsage(console, "snarv", error);
    }
    return ReportingErrors(console, [&] {
        // These handlers see an exception before ReportingErrors does. What they don't name, such
        // as std::bad_alloc, goes on to it.
        try {
            switch (line.action) {
            case PackCommandLine::Action::Help: return PutHelp(console, PackUsageText());
            case PackCommandLine::Action::Version: return PutVersion(console, "snarv");
            case PackCommandLine::Action::Pack: break;
            }
            return Pack(line, console);
        } catch (const CopyStopped& stopped) {
            console.Out().Flush();
            console.Complain("stopped; nothing was written" +
                             std::string(line.archive == "-" ? "" : " to \"" + line.archive + "\""));
            // An interrupt from the keyboard, SIGINT with number 2, gives 130.
            return StoppedBy(stopped.Signal());
        } catch (const PackUsageError& error) {
            // Pack can find a usage error after parsing, such as "-O auto", and it ends just like
            // one found by the parser.
            return RefuseUsage(console, "snarv", error);
        } catch (const std::invalid_argument& refused) {
            // An unknown code page, or one whose bytes 0x01..0x7F are not all themselves.
            console.Complain(refused.what());
        } catch (const FormatLimitError& error) {
            console.Complain(error.what());
        }
        // Reached only from the two handlers above that don't return a status themselves.
        return kExitError;
    });
}
