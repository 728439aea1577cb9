// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include <cstddef>

#include "base/Homepage.h"
#include "cli/OptionScanner.h"
#include "encodings/CodePageOption.h"

namespace vantrel {

namespace {

// Turns the argument list into one CommandLine or ends with a UsageError, and builds the help
// text. Run first lets the scanner walk the arguments, which calls back LongOption or ShortOption
// for the options it meets; these fill line and the request flags. What can be judged from one
// option alone, or from it and those before it, is refused during that walk. Clashes that depend
// on the whole line are judged afterwards, when the mode is settled and the operands are shared
// out. A Parser serves for one command line, since its fields are not reset.
struct Parser {
    explicit Parser(const std::vector<std::string_view>& arguments) : scanner(arguments) {}

    OptionScanner scanner;
    CommandLine line;
    // Views, not copies: Run makes strings of them in line before it returns. The first is the
    // archive, the others are patterns or folders.
    std::vector<std::string_view> operands;
    // The three modes are gathered as flags and not written straight to line.action, where the
    // last option would silently win. This way -l -p and -p -l both end in the same error.
    bool listRequested = false;
    bool printRequested = false;
    bool testRequested = false;
    // Tells a given -n or -k from the default: SetOverwrite needs it to let the first of them
    // through, and Run to refuse either outside an extraction.
    bool overwriteGiven = false;

    // The same choice may be repeated, so -n --no-clobber passes. After -n, a -k differs from what
    // is stored and is refused, in either order.
    void SetOverwrite(Overwrite overwrite)
    {
        if (overwriteGiven && line.overwrite != overwrite)
            throw UsageError("-n and -k exclude each other");
        overwriteGiven = true;
        line.overwrite = overwrite;
    }

    // Patterns add up in the order given, while a second -d or -O replaces the first.
    void AddExclude(std::string pattern)
    {
        if (pattern.empty())
            throw UsageError("the pattern of -x must not be empty");
        line.excludes.push_back(std::move(pattern));
    }

    void SetDirectory(std::string value)
    {
        // An empty target would put files at the file system's root.
        if (value.empty())
            throw UsageError("the directory must not be empty");
        line.directory = std::move(value);
    }

    // Names are compared whole, dashes included, so an abbreviation such as --dir matches none of
    // them. Options without a value call NoValue, because a long option could carry one after '='.
    void LongOption(std::string_view name)
    {
        if (name == "--help") {
            scanner.NoValue();
            line.action = CommandLine::Action::Help;
        } else if (name == "--version") {
            scanner.NoValue();
            // Help wins over the version in either order: here --version leaves an earlier --help
            // standing, and a later --help overwrites Version.
            if (line.action != CommandLine::Action::Help)
                line.action = CommandLine::Action::Version;
        } else if (name == "--list") {
            scanner.NoValue();
            listRequested = true;
        } else if (name == "--test") {
            scanner.NoValue();
            testRequested = true;
        } else if (name == "--to-stdout") {
            scanner.NoValue();
            printRequested = true;
        } else if (name == "--names-only") {
            scanner.NoValue();
            line.namesOnly = true;
        } else if (name == "--null") {
            scanner.NoValue();
            line.nulNames = true;
        } else if (name == "--json") {
            scanner.NoValue();
            line.json = true;
        } else if (name == "--quiet") {
            scanner.NoValue();
            line.quiet = true;
        } else if (name == "--no-clobber") {
            scanner.NoValue();
            SetOverwrite(Overwrite::Never);
        } else if (name == "--keep-both") {
            scanner.NoValue();
            SetOverwrite(Overwrite::KeepBoth);
        } else if (name == "--codepage") {
            // Kept as text: whether such a code page exists is not judged while parsing.
            line.codePage = scanner.Value();
        } else if (name == "--directory") {
            SetDirectory(scanner.Value());
        } else if (name == "--exclude") {
            AddExclude(scanner.Value());
        } else {
            scanner.Unknown();
        }
    }

    void ShortOption(char letter)
    {
        // Letters without a value need no NoValue call: in a bundle such as -lq, what follows the
        // l is the next option, not a value. --version and --json have no letter.
        switch (letter) {
        case 'l': listRequested = true; break;
        case '1': line.namesOnly = true; break;
        case '0': line.nulNames = true; break;
        case 'p': printRequested = true; break;
        case 't': testRequested = true; break;
        case 'q': line.quiet = true; break;
        case 'n': SetOverwrite(Overwrite::Never); break;
        case 'k': SetOverwrite(Overwrite::KeepBoth); break;
        case 'h': line.action = CommandLine::Action::Help; break;
        case 'O': line.codePage = scanner.Value(); break;
        case 'd': SetDirectory(scanner.Value()); break;
        case 'x': AddExclude(scanner.Value()); break;
        default: scanner.Unknown();
        }
    }

    CommandLine Run()
    {
        // The callbacks run while Scan is still under way, and those for -O, -d and -x call back
        // into the same scanner for their value. The operands are known once Scan has returned, so
        // nothing in the callbacks may rely on them.
        operands = scanner.Scan([this](std::string_view name) { LongOption(name); },
                                [this](char letter) { ShortOption(letter); });
        // Left before the checks below, so that --help works without an archive and beside
        // clashing modes such as -l -p. Errors thrown during the scan, such as -n with -k, still
        // come first.
        if (line.action == CommandLine::Action::Help || line.action == CommandLine::Action::Version)
            return line;

        // The two forms have to be compared here: both count as the one mode of listing below, so
        // the count of modes would let -0 --json pass.
        if (line.nulNames && line.json)
            throw UsageError("-0 and --json are two forms of a listing: choose one");
        if (line.namesOnly && line.json)
            throw UsageError("-1 and --json are two forms of a listing: choose one");
        // -0 is the names of -1 for a program to read: with -1 it is still -0.
        listRequested = listRequested || line.json || line.namesOnly || line.nulNames;
        // Runs after the forms of a listing were folded into listRequested. So -l -1 counts 1 and
        // passes, while -1 -p counts 2 and is refused although no -l was typed.
        const int modes = (listRequested ? 1 : 0) + (printRequested ? 1 : 0) + (testRequested ? 1 : 0);
        if (modes > 1)
            throw UsageError("-l, -p and -t exclude each other: choose one");
        if (listRequested || line.json)
            line.action = CommandLine::Action::List;
        // At most one of the three requests is set by now, so the order of these assignments does
        // not matter. With none set, the action stays Extract.
        if (printRequested)
            line.action = CommandLine::Action::Print;
        if (testRequested)
            line.action = CommandLine::Action::Test;
        if (operands.empty())
            throw UsageError("no archive given");
        line.archive = std::string(operands[0]);

        // Starts at 1, since operand 0 is the archive. An empty operand, as a quoted shell
        // variable without a value gives, is an error and not dropped.
        for (std::size_t k = 1; k < operands.size(); ++k) {
            if (operands[k].empty())
                throw UsageError("a pattern or folder must not be empty");
            line.members.emplace_back(operands[k]);
        }
        // The directory counts as given whatever its value, so -l -d . is refused too. -x and -q
        // are not tested here and pass in all modes.
        if (line.action != CommandLine::Action::Extract && (line.directory || overwriteGiven)) {
            // Help and Version have returned above and Extract is excluded by the condition, so
            // what remains for the last branch is Test. A listing is named -l even when --json or
            // -1 asked for it.
            const char* mode = line.action == CommandLine::Action::List    ? "-l"
                               : line.action == CommandLine::Action::Print ? "-p"
                                                                           : "-t";
            throw UsageError(std::string("-d, -n and -k belong to extraction, not to ") + mode);
        }
        return line;
    }
};

} // namespace

// The result owns its strings, so it may outlive the arguments the views in args point to.
CommandLine ParseCommandLine(const std::vector<std::string_view>& args)
{
    return Parser(args).Run();
}

// Nothing ties this text to the parser: an option added to LongOption or ShortOption, or a changed
// rule in Run, has to be entered here by hand.
std::string UsageText()
{
    // In a raw string, backslashes and quotes stand as they are printed, and so do line breaks and
    // indentation. A closing parenthesis directly followed by a double quote would end it early.
    std::string text = R"(Usage: unsnarv [-d DIR] [-n | -k] [-q] [OPTION]... ARCHIVE [PATTERN | FOLDER]...
       unsnarv -l | -1 | -0 | --json [OPTION]... ARCHIVE [PATTERN | FOLDER]...
       unsnarv -t [-q] [OPTION]... ARCHIVE [PATTERN | FOLDER]...
       unsnarv -p [OPTION]... ARCHIVE [PATTERN | FOLDER]...

Extracts the files of a snarv archive below DIR, recreating their folders, and
prints the path of each file it writes. An ARCHIVE of - is read from standard
input, and only as far as needed: a listing reads the directory, -p, -t and
an extraction read on to the end of the last stored file, and what follows
stays unread.

Which files: all of them, or those that the PATTERNs and FOLDERs choose, less
those that a PATTERN of -x chooses. A FOLDER is a folder path that ends with a
separator, such as 'art\maps\town\' or art/maps/town/ (without wildcards, the
separator may be left out); it takes everything below it, which lands in
DIR/town/, as the viewer's "Unsnarv folder to..." writes it. A PATTERN matches
the stored paths as -l shows them, with * (which also crosses separators), ?
and [...], and its files land under their whole paths. \ and / both separate,
letter case counts, and [*] matches a star. Names typed in the terminal's
encoding match names as -l shows them, as well as by their stored bytes. Quote
what the shell would take. Before all that, an operand that is exactly the
stored path of a file, as a line of -1 shows it or byte for byte as -0 puts it
out, chooses that file alone, even when it holds * ? or [, so that
  unsnarv -0 ARCHIVE | xargs -0 unsnarv -p ARCHIVE
chooses exactly the files listed.

  -l, --list             list the archive's directory instead of extracting
  -1, --names-only       list only the stored paths, one a line (implies -l),
                         decoded as -l shows them but with / between folders
  -0, --null             list only the stored names, byte for byte as stored
                         (backslashes and all), each ended by a NUL (implies
                         -l), for xargs -0 and the like
      --json             list it as one JSON object (implies -l), with each
                         file's whole stored path and the code page used
  -t, --test             test the archive instead of extracting: its directory,
                         and that every chosen stored file lies wholly within
                         the file ("No errors found in N files.", or the first
                         damaged file named and exit status 2)
  -p, --to-stdout        write the chosen files' bytes to standard output, one
                         after the other, instead of extracting (nothing else
                         goes there; messages go to standard error)
  -d, --directory DIR    extract below DIR (default: the current directory)
  -x, --exclude PATTERN  leave out what PATTERN or FOLDER chooses; repeatable
  -n, --no-clobber       never replace a file that is there: leave it as it is
                         and go on (counted at the end)
  -k, --keep-both        keep a file that is there and write the new one beside
                         it as 'name (2).ext', 'name (3).ext', ...
)";
    // The code page option's help falls between -k and -q. It has to end with a line break, as the
    // next piece begins at once with the line of -q.
    text += CodePageOptionHelp();
    text += R"(  -q, --quiet            print no line per file written and no progress; with
                         -t, print nothing when all is well
  -h, --help             show this help and exit
      --version          show the version and exit

Options may stand before or after the operands. Short options bundle (-lq,
-qd DIR) and take their value attached or as the next argument (-OCP932,
-O CP932); long options take it after '=' or as the next argument; -- ends the
options. On a terminal, a long extraction shows on standard error how many of
its files are done.

Entries whose name or folder would lead outside DIR (a ".." piece) are skipped
with a warning, and so are an entry whose destination is the archive itself and
one whose destination another stored name was written to in the same run.
Without -n or -k, existing files are replaced: whatever stands at a file's name
(a file, a link, a FIFO, a device) is removed first, never written through. With
-n or -k nothing that stands there is touched. An entry whose name ends with a
backslash makes its folder. A file that cannot be written (a name the file
system refuses, a directory in the way, a permission) is named, the rest is
written, and a last line says how many could not be; an error of the archive
itself (it is gone, has changed, or ends early) ends the run at once.

File names are the stored names converted to UTF-8, piece by piece. Bytes that
do not decode in the code page are written as '%' and two upper-case hex digits
(caf%E9.txt), as is every byte of a character that does not read back to the
same bytes; a '%' before two such digits is written %25, and a file name that
is a dot %2E (a folder that is a dot is the folder itself). Two different
stored names that still meet at one file are reported, and only the first is
written. The lines printed show the names as written; -l shows them decoded,
with U+FFFD for such bytes, and names the code page in its header.

Exit status:
  0  everything was listed, written, printed or tested (files that -n left as
     they were included)
  1  entries were skipped with a warning, a PATTERN or FOLDER chose nothing, or
     -l found stored files that do not lie wholly within the file
  2  an error: the archive cannot be read, is no snarv archive or is damaged
     (-t names the first damaged file), files could not be written, the code
     page is refused, or the command line is wrong
)";
    text += std::string("\nHome page: <") + kHomepage + ">\n";
    return text;
}

} // namespace vantrel
