// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "base/DigitGroups.h"
#include "base/Error.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "cli/ArchiveInput.h"
#include "cli/ArchiveTest.h"
#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/Extraction.h"
#include "cli/Listing.h"
#include "cli/Printing.h"
#include "cli/StopOnSignals.h"
#include "cli/TerminalEncoding.h"
#include "cli/ToolMain.h"
#include "encodings/CodePage.h"
#include "unpack/CopyStop.h"
#include "unpack/MemberSelection.h"

using namespace vantrel;

namespace {

// Only the directory is read, so a big buffer means few system calls for a big one.
constexpr std::size_t kLoadBufferSize = std::size_t{1} << 20;


/// Reads the directory of the open archive from its start through `read`.
/// Returns the damage that ended the read early, if any. A file of zero bytes
/// holds nothing, as when the viewer opens one.
std::optional<DirectoryDamage> ReadFrom(File& file, const std::function<void(LoadStream&)>& read)
{
    if (file.Length() == 0)
        return std::nullopt;
    try {
        file.Seek(0);
        LoadStream in(file, kLoadBufferSize);
        read(in);
    } catch (const FormatError& error) {
        return DirectoryDamage{error.Headline(), error.Detail(), error.IsNotAnArchive()};
    } catch (const Error& error) {
        return DirectoryDamage{error.what(), {}, false};
    }
    return std::nullopt;
}

/// Reads the archive's directory into `catalog`; what was read before a damage
/// stays there.
std::optional<DirectoryDamage> ReadArchive(ArchiveInput& archive, Catalog& catalog, const CodePage& codePage)
{
    return ReadFrom(archive.GetFile(), [&](LoadStream& in) { ReadDirectory(in, catalog, codePage); });
}

/// The directory of the open archive, read from its start at every call, for
/// the commands that stream its entries rather than keep them.
DirectorySource DirectoryOf(File& file)
{
    return [&file](DirectoryVisitor& visitor, std::int32_t& fileCount, std::int32_t& dataStart) {
        fileCount = 0;
        dataStart = 0;
        return ReadFrom(file, [&](LoadStream& in) { VisitDirectory(in, fileCount, dataStart, visitor); });
    };
}

/// Reads the archive's whole directory for an extraction or -p; false after
/// saying what ended it early. A directory that breaks off leaves the data
/// area's start unknown, so no record could be found in it: nothing is done.
bool ReadWhole(ArchiveInput& archive, Catalog& catalog, const CodePage& codePage, Console& console)
{
    if (const std::optional<DirectoryDamage> damage = ReadArchive(archive, catalog, codePage)) {
        console.Complain(damage->message, damage->detail);
        return false;
    }
    archive.ReadStoredFiles(catalog);
    return true;
}

/// A line for each operand that chose nothing, naming the folders nearest to
/// one that names a folder. Returns how many there were.
std::size_t TellUnmatched(const MemberSelection& selection, const std::string& archive, Console& console)
{
    const std::vector<MemberSelection::Unmatched> unmatched = selection.UnmatchedOperands();
    for (const MemberSelection::Unmatched& operand : unmatched) {
        const std::string quoted = "\"" + operand.shown + "\"";
        std::string message = "\"" + archive + "\" ";
        if (operand.wildcards)
            message += "holds nothing that matches " + quoted;
        else
            message += (operand.path ? "holds no file or folder " : "holds no folder ") + quoted;
        if (operand.folder) {
            if (operand.nearest.empty()) {
                message += "; it holds no folders";
            } else {
                message += operand.nearest.size() == 1 ? "; the nearest folder is " : "; the nearest folders are ";
                for (std::size_t k = 0; k < operand.nearest.size(); ++k)
                    message += (k ? ", \"" : "\"") + operand.nearest[k] + "\"";
            }
        }
        console.Complain(message);
    }
    return unmatched.size();
}

/// The listing's warning where stored files do not lie within the file, which
/// -t tells file by file. True when there was one.
bool WarnOfStoredData(const StoredDataCheck& check, const std::string& archive, Console& console)
{
    const std::optional<std::string> shortfall = check.Shortfall();
    if (shortfall)
        console.Complain("\"" + archive + "\": " + *shortfall + "; run unsnarv -t");
    return shortfall.has_value();
}

/// What the command line's operands choose, names read in `codePage`: the page
/// the archive's names were read in, which under Automatic is known only once
/// they were. Names are shown as the listings show them, so that a line of -1
/// chooses its file; with `catalog`, its stored names are learnt.
MemberSelection SelectionOf(const CommandLine& line, const CodePage& codePage, const Catalog* catalog = nullptr)
{
    MemberSelection selection(line.members, line.excludes, codePage, TerminalEncoding(),
                              [codePage](std::string_view bytes) { return ShownPiece(bytes, codePage); });
    if (catalog)
        selection.LearnStoredNames(*catalog);
    return selection;
}

int List(const CommandLine& line, ArchiveInput& archive, const CodePage& codePage, Console& console)
{
    std::optional<DirectoryDamage> damage;
    std::optional<MemberSelection> selection;
    StoredDataCheck check(archive.LengthToCheck());
    if (line.json) {
        Catalog catalog;
        damage = ReadArchive(archive, catalog, codePage);
        selection.emplace(SelectionOf(line, catalog.m_codePage, &catalog));
        if (!damage || !damage->notAnArchive)
            WriteJsonListing(console.Out(), archive.ShownName(), catalog, catalog.m_codePage, *selection, check);
    } else {
        const DirectorySource source = DirectoryOf(archive.GetFile());
        const ListingOutline outline = ReadListingOutline(source, codePage);
        selection.emplace(SelectionOf(line, outline.codePage));
        damage = outline.noArchive ? outline.noArchive
                                   : WriteTextListing(console.Out(), archive.ShownName(), source, outline, *selection,
                                                      check,
                                                      line.nulNames     ? ListingForm::NulNames
                                                      : line.namesOnly ? ListingForm::NamesOnly
                                                                       : ListingForm::Table);
    }
    console.Out().Flush();
    if (damage) {
        console.Complain(damage->message, damage->detail);
        return kExitError;
    }
    const bool warned = WarnOfStoredData(check, archive.ShownName(), console);
    return TellUnmatched(*selection, archive.ShownName(), console) > 0 || warned ? kExitSkipped : kExitOk;
}

int Extract(const CommandLine& line, ArchiveInput& archive, const CodePage& codePage, Console& console)
{
    Catalog catalog;
    if (!ReadWhole(archive, catalog, codePage, console))
        return kExitError;
    // Under auto, the page that was chosen for this archive's names.
    const CodePage& used = catalog.m_codePage;
    MemberSelection selection = SelectionOf(line, used, &catalog);
    ExtractionRequest request;
    // A relative target is spelt "./dir", and the printed lines leave the "./"
    // out (printFrom), as they do for the current directory's ".".
    if (!line.directory)
        request.targetDir = ".";
    else if (line.directory->starts_with('/'))
        request.targetDir = *line.directory;
    else
        request.targetDir = "./" + *line.directory;
    request.printFrom = request.targetDir.starts_with('.') ? 2 : 0;
    request.choice = &selection;
    request.quiet = line.quiet;
    request.progress = !line.quiet && console.ErrIsTerminal();
    request.overwrite = line.overwrite;
    StopCopiesOnSignals();
    UnpackCounts counts;
    try {
        counts = ExtractArchive(archive.Loaded(catalog.m_archiveIdentity), catalog, request, used, console);
    } catch (const CopyStopped& stopped) {
        console.Out().Flush();
        return StoppedBy(stopped.Signal());
    }
    console.Out().Flush();
    if (const int signalNumber = CopyStopSignal())
        return StoppedBy(signalNumber);
    const std::size_t unmatched = TellUnmatched(selection, archive.ShownName(), console);
    if (counts.failed > 0)
        return kExitError;
    return counts.skipped > 0 || unmatched > 0 ? kExitSkipped : kExitOk;
}

int Test(const CommandLine& line, ArchiveInput& archive, const CodePage& codePage, Console& console)
{
    // A directory that breaks off leaves the data area's start unknown, so
    // no stored file could be found: nothing is tested.
    const DirectorySource source = DirectoryOf(archive.GetFile());
    const ListingOutline outline = ReadListingOutline(source, codePage);
    if (outline.damage) {
        console.Complain(outline.damage->message, outline.damage->detail);
        return kExitError;
    }
    MemberSelection selection = SelectionOf(line, outline.codePage);
    const StoredFilesTest test = TestStoredFiles(archive, source, outline, selection);
    if (test.directory) {
        console.Complain(test.directory->message, test.directory->detail);
        return kExitError;
    }
    if (test.damage) {
        console.Complain(*test.damage);
        return kExitError;
    }
    const std::size_t unmatched = TellUnmatched(selection, archive.ShownName(), console);
    if (!line.quiet) {
        console.Out().Put("No errors found in ");
        console.Out().PutNumber(test.tested);
        console.Out().Put(test.tested == 1 ? " file.\n" : " files.\n");
        console.Out().Flush();
    }
    return unmatched > 0 ? kExitSkipped : kExitOk;
}

int Print(const CommandLine& line, ArchiveInput& archive, const CodePage& codePage, Console& console)
{
    Catalog catalog;
    if (!ReadWhole(archive, catalog, codePage, console))
        return kExitError;
    MemberSelection selection = SelectionOf(line, catalog.m_codePage, &catalog);
    File output = File::Duplicate(STDOUT_FILENO, "standard output");
    PrintMembers(archive.Loaded(catalog.m_archiveIdentity), catalog, selection, catalog.m_codePage, output);
    output.Close();
    return TellUnmatched(selection, archive.ShownName(), console) > 0 ? kExitSkipped : kExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    Console console;
    CommandLine line;
    try {
        line = ParseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        return RefuseUsage(console, "unsnarv", error);
    }

    return ReportingErrors(console, [&] {
        switch (line.action) {
        case CommandLine::Action::Help: return PutHelp(console, UsageText());
        case CommandLine::Action::Version: return PutVersion(console, "unsnarv");
        case CommandLine::Action::List:
        case CommandLine::Action::Print:
        case CommandLine::Action::Test:
        case CommandLine::Action::Extract:
            break;
        }

        std::optional<CodePage> codePage;
        try {
            codePage = CodePage::OfferedFromName(line.codePage);
        } catch (const std::invalid_argument& refused) {
            // Unknown, or a page whose bytes 0x01..0x7F are not all themselves.
            console.Complain(refused.what());
            return kExitError;
        }

        ArchiveInput archive = ArchiveInput::Open(line.archive);
        switch (line.action) {
        case CommandLine::Action::List: return List(line, archive, *codePage, console);
        case CommandLine::Action::Print: return Print(line, archive, *codePage, console);
        case CommandLine::Action::Test: return Test(line, archive, *codePage, console);
        default: return Extract(line, archive, *codePage, console);
        }
    });
}
