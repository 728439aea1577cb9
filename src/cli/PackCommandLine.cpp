// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PackCommandLine.h"

#include <cstddef>
#include <string>

#include "base/Homepage.h"
#include "cli/OptionScanner.h"

namespace vantrel {

namespace {

// Turns the arguments into a PackCommandLine in two steps: the scanner's callbacks fill in the
// options as they are met, then Run checks the operands and assigns them by position. Both
// callbacks write to the same result and fetch values through the same scanner, so long and short
// spellings of an option share one slot. Anything unusable leaves as a UsageError, and no file is
// touched here.
struct PackParser {
    explicit PackParser(const std::vector<std::string_view>& arguments) : scanner(arguments) {}

    // Keeps a reference to the argument vector, which must outlive the parser.
    OptionScanner scanner;
    PackCommandLine line;
    // Views of the caller's arguments, filled by Run once the scan has returned.
    std::vector<std::string_view> operands;

    // Stores an option's value under the rule that repeats must agree: "-O CP932 --codepage=CP932"
    // passes, while CP932 followed by CP936 is refused. The comparison is byte for byte, so
    // "cp932" after "CP932" counts as a different value. `option` only serves the messages.
    static void SetOnce(std::optional<std::string>& slot, std::string value, std::string_view option)
    {
        // Catches both "--like=" and an empty argument after the option, so a slot that is set
        // never holds an empty string.
        if (value.empty())
            throw UsageError("the value of " + std::string(option) + " must not be empty");
        if (slot && *slot != value)
            throw UsageError(std::string(option) + " is given twice");
        slot = std::move(value);
    }

    void LongOption(std::string_view name)
    {
        if (name == "--help") {
            // Comes before the action is set, so "--help=x" is an error and not a request for
            // help.
            scanner.NoValue();
            line.action = PackCommandLine::Action::Help;
        } else if (name == "--version") {
            scanner.NoValue();
            // Help outranks version in either order: "--help --version" keeps Help here, and
            // "--version --help" overwrites Version above.
            if (line.action != PackCommandLine::Action::Help)
                line.action = PackCommandLine::Action::Version;
        } else if (name == "--quiet") {
            scanner.NoValue();
            line.quiet = true;
        } else if (name == "--codepage") {
            // Messages name the short spelling even when the long one was typed: "--codepage=" is
            // reported as an empty value of -O.
            SetOnce(line.codePage, scanner.Value(), "-O");
        } else if (name == "--like") {
            SetOnce(line.like, scanner.Value(), "--like");
        } else if (name == "--directory") {
            SetOnce(line.directory, scanner.Value(), "-C");
        } else {
            scanner.Unknown();
        }
    }

    void ShortOption(char letter)
    {
        // Letters that take no value leave the bundle running, while 'O' and 'C' end it through
        // Value: "-qC DIR" sets quiet and then the directory, but "-Cq" makes "q" the directory.
        switch (letter) {
        case 'q': line.quiet = true; break;
        case 'h': line.action = PackCommandLine::Action::Help; break;
        case 'O': SetOnce(line.codePage, scanner.Value(), "-O"); break;
        case 'C': SetOnce(line.directory, scanner.Value(), "-C"); break;
        // Needs no break, since Unknown always throws.
        default: scanner.Unknown();
        }
    }

    PackCommandLine Run()
    {
        // The whole line is scanned before anything is decided, so an unknown option after --help
        // is still an error.
        operands = scanner.Scan([this](std::string_view name) { LongOption(name); },
                                [this](char letter) { ShortOption(letter); });
        // Help and version need no operands, so this return has to precede the checks below, which
        // would refuse a bare "snarv --help".
        if (line.action != PackCommandLine::Action::Pack)
            return line;
        if (operands.empty())
            throw UsageError("no archive given");
        // An empty argument counts as an operand for the scanner, so the size check above does not
        // catch it.
        if (operands[0].empty())
            throw UsageError("the archive's name must not be empty");
        line.archive = std::string(operands[0]);
        // The archive alone is not enough: "snarv game.snarv" stops here, so a result for packing
        // has at least one path.
        if (operands.size() < 2)
            throw UsageError("no PATH given: name the files and folders to pack (. for all of the current folder)");
        // Starts at 1 because operand 0 is the archive; the paths keep the order they were typed
        // in, which the packing order described in the help depends on.
        for (std::size_t k = 1; k < operands.size(); ++k)
            line.paths.emplace_back(operands[k]);
        return line;
    }
};

} // namespace

// The parser is a temporary that lives until Run has returned its copy of the result, so nothing
// is carried over between calls.
PackCommandLine ParsePackCommandLine(const std::vector<std::string_view>& args) { return PackParser(args).Run(); }

std::string PackUsageText()
{
    // A raw string: blanks and line breaks are printed exactly as they stand, so the columns are
    // aligned by hand, and the text must not contain a closing parenthesis directly followed by a
    // double quote. The options listed here have to be kept in step with LongOption and
    // ShortOption by hand.
    return R"(Usage: snarv [-C DIR] [-O CODEPAGE | --like OLD] [-q] [OPTION]... ARCHIVE PATH...

Packs the files below each PATH (folders with everything in them) into a snarv
archive, ARCHIVE, and prints the path of each file it packs. Stored names are
the PATHs below the current folder, or below DIR, with backslashes between
folders:
  snarv -C unpacked game.snarv .
packs everything below unpacked/ under names such as art\maps\town.map. An
ARCHIVE of - is written to standard output, unless that is a terminal.

The names on disk come back to the stored bytes as unsnarv wrote them: a '%'
and two upper-case hex digits become their byte where unsnarv would have
written one (a byte that does not decode, a character that does not read back,
%25 before two hex digits, a file name %2E for a lone dot); any other '%' is
itself, and every other character is written in the code page. A name the page
cannot hold, or one that holds a backslash, is refused with the file named,
and then nothing is written.

Without --like, the order is depth first from each PATH in the order given: a
folder's files in byte order of their names, then its subfolders in the same
order, so the same tree always gives the same bytes. An empty folder is stored
as a folder entry (its name ends with a backslash).

  -C, --directory DIR    take the PATHs, and the stored names, below DIR
                         (ARCHIVE and OLD stay relative to the current folder)
  -O, --codepage CODEPAGE
                         the code page the names are written in: UTF-8 (the
                         default), CP932, CP936, CP949, CP950, or a single-byte
                         page in which the bytes 0x01..0x7F are themselves
                         (CP1252, ISO-8859-15, ...); without -O or --like, names
                         beyond ASCII bring a warning, since the programs that
                         read these archives expect their own page
      --like OLD         pack like the archive OLD: its code page (unless -O
                         is given) and its order. A file that lands where an
                         entry of OLD lands when OLD is unpacked takes that
                         entry's name field, byte for byte, and its place; each
                         folder entry of OLD whose folder is there stays at its
                         place; everything else follows in the order above.
                         Once unsnarv has unpacked OLD into DIR (every entry,
                         none skipped), snarv --like OLD -C DIR NEW . makes NEW
                         OLD byte for byte up to the end of its last stored
                         file; what follows that is dropped, with a word
  -q, --quiet            print no line per file packed
  -h, --help             show this help and exit
      --version          show the version and exit

Options may stand before or after the operands. Short options bundle (-qC DIR)
and take their value attached or as the next argument (-OCP932, -O CP932);
long options take it after '=' or as the next argument; -- ends the options.

A PATH that is absolute or holds a ".." is refused. A PATH that is a link is
followed; below a PATH, a symbolic link is never followed and is skipped with a
warning, and so are sockets, FIFOs and devices. The archive is written under a
hidden name beside ARCHIVE and renamed into place when it is whole: whatever
stood at ARCHIVE (a file, a link, whose target is left alone, a FIFO) is
replaced only then, and a pack that fails or is stopped leaves it as it was.
Neither the archive being written nor the file it replaces is packed into it.
The format holds no file over 2,147,483,647 bytes and no data ending past that
offset: such a pack is refused.

Exit status:
  0  everything was packed
  1  links, sockets, FIFOs or devices below a PATH were skipped with a warning
  2  an error: nothing was written (a name that cannot be stored, a file that
     cannot be read, a limit of the format, or a wrong command line)
)" + std::string("\nHome page: <") + kHomepage + ">\n";
}

} // namespace vantrel
