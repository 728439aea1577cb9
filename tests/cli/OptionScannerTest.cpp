// SPDX-License-Identifier: GPL-3.0-or-later
// The walk over a command line that unsnarv and snarv share, with a small set
// of options of its own: flags -a, -b and --flag, and -v and --value with a value.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/OptionScanner.h"

namespace vantrel {
namespace {

/// What the scanner handed over, in order ("-a", "-v=X", "--value=X",
/// "operand X"), or the refusal's message alone.
std::vector<std::string> Walk(const std::vector<std::string_view>& args)
{
    // Both callbacks append here while the walk is running, so the order of the vector is the
    // order of the calls.
    std::vector<std::string> seen;
    OptionScanner scanner(args);
    try {
        // The callbacks capture the scanner itself, because they ask it for the value of the
        // option at hand from inside the walk. Operands are not reported on the way but returned
        // at the end, which puts them after all options in the result.
        const std::vector<std::string_view> operands = scanner.Scan(
            [&](std::string_view name) {
                if (name == "--flag") {
                    // Refuses by throwing when a value was attached, so the flag is recorded only
                    // after that check.
                    scanner.NoValue();
                    seen.emplace_back(name);
                } else if (name == "--value") {
                    seen.push_back(std::string(name) + "=" + scanner.Value());
                } else {
                    scanner.Unknown();
                }
            },
            [&](char letter) {
                switch (letter) {
                case 'a':
                case 'b': seen.push_back(std::string{'-', letter}); break;
                // Value() takes the rest of the bundle if there is any, otherwise the next
                // argument, and throws when there is neither.
                case 'v': seen.push_back("-v=" + scanner.Value()); break;
                default: scanner.Unknown();
                }
            });
        for (const std::string_view operand : operands)
            seen.push_back("operand " + std::string(operand));
    } catch (const UsageError& refused) {
        // What was seen before the refusal is dropped: "-az" gives only the message about -z, not
        // "-a" as well.
        return {refused.what()};
    }
    return seen;
}

TEST(OptionScannerTest, HandsOverOptionsValuesAndOperandsInOrder)
{
    struct Row {
        const char* what;
        std::vector<std::string_view> args;
        std::vector<std::string> seen;
    };
    // In "-avba" the letter a is a flag and v takes the rest, "ba", so b is never handed over as a
    // flag. In "-av x y" nothing is left in the bundle, so x becomes the value and y stays an
    // operand. Only the first "--" ends the options; a later one is an operand.
    const Row rows[] = {
        {"nothing", {}, {}},
        {"flags bundle", {"-ab"}, {"-a", "-b"}},
        {"a value attached ends the bundle", {"-avba", "x"}, {"-a", "-v=ba", "operand x"}},
        {"a value as the next argument", {"-av", "x", "y"}, {"-a", "-v=x", "operand y"}},
        {"the next argument is the value even when it looks like an option", {"-v", "--flag"}, {"-v=--flag"}},
        {"a long value after '='", {"--value=a=b"}, {"--value=a=b"}},
        {"an empty long value after '='", {"--value="}, {"--value="}},
        {"a long value as the next argument", {"--value", "x"}, {"--value=x"}},
        {"options after operands", {"x", "-a", "--flag", "y"}, {"-a", "--flag", "operand x", "operand y"}},
        {"a lone '-' is an operand", {"-", "-a"}, {"-a", "operand -"}},
        {"'--' ends the options", {"-a", "--", "-b", "--flag", "--"}, {"-a", "operand -b", "operand --flag", "operand --"}},
        {"an empty operand", {"", "-a"}, {"-a", "operand "}},
        {"a short value missing", {"-av"}, {"option -v needs a value"}},
        {"a long value missing", {"x", "--value"}, {"option --value needs a value"}},
        {"a value given to a flag", {"--flag=1"}, {"option --flag takes no value"}},
        {"an unknown letter in a bundle", {"-az"}, {"unknown option -z"}},
        {"an unknown long option, named without its value", {"--nope=1"}, {"unknown option --nope"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Walk(row.args), row.seen);
    }
}

} // namespace
} // namespace vantrel
