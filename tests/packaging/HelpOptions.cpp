// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpOptions.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace vantrel::test {

namespace {

// Picks option names and code pages out of help text and manual pages by cutting the text into
// words and testing the shape of each word. OptionsIn and CodePagesIn work on the words of any
// text. TaggedOptions goes through a manual page line by line, turns each tag line into plain text
// with Decoded and leaves the rest to OptionsIn. Results are sets, so an option named several
// times counts once.
bool IsSeparator(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || std::string_view("[](),|;:\"'").find(c) != std::string_view::npos;
}

// The cast is needed because isalnum is undefined for negative values, which a plain char of a
// non-ASCII byte may have.
bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
}

// Full stops go only from the end of a word, so "CP950." gives CP950 while a.txt stays whole. A
// word of nothing but dots ends up empty and is still returned, so callers must cope with empty
// words.
std::vector<std::string> Words(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (IsSeparator(c)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    for (std::string& w : words)
        while (!w.empty() && w.back() == '.')
            w.pop_back();
    return words;
}

// The lines are views into `text` and live no longer than it does. A last line without a newline
// is kept, and a closing newline adds no empty line.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A line of the page as it reads: no macro name, no font changes, "\-" a hyphen.
std::string Decoded(std::string_view line)
{
    // The macro name goes with the first space; a macro without arguments leaves an empty line.
    if (line.starts_with('.')) {
        const std::size_t space = line.find(' ');
        line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    }
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            if (line[i + 1] == '-') {
                out += '-';
                ++i;
            } else if (line[i + 1] == 'f' && i + 2 < line.size()) {
                // A font change becomes a space so that it parts words: \-C\fIDIR would otherwise
                // read as -CDIR, which OptionsIn drops.
                out += ' ';
                i += 2;
            } else {
                out += ' ';
                ++i;
            }
        } else {
            out += line[i];
        }
    }
    return out;
}

} // namespace

std::set<std::string> OptionsIn(std::string_view text)
{
    std::set<std::string> options;
    for (std::string word : Words(text)) {
        word = word.substr(0, word.find('='));
        const std::size_t dashes = word.starts_with("--") ? 2 : word.starts_with('-') ? 1 : 0;
        // This drops plain words, a lone "-" or "--", and rules such as "---".
        if (dashes == 0 || word.size() == dashes || !std::isalnum(static_cast<unsigned char>(word[dashes])))
            continue;
        if (dashes == 1 && word.size() != 2)
            continue; // a short option is one letter; "-platform" and the like are no options of ours
        if (std::all_of(word.begin(), word.end(), IsWordChar))
            options.insert(word);
    }
    return options;
}

// A .SH line switches the section and cancels a waiting tag. Inside OPTIONS, .TP or .TQ marks the
// next line as a tag, and only that line is read, so options mentioned in the descriptions do not
// count.
std::set<std::string> TaggedOptions(std::string_view page)
{
    std::set<std::string> options;
    bool inOptions = false;
    bool tagNext = false;
    for (std::string_view line : Lines(page)) {
        if (line.starts_with(".SH")) {
            inOptions = Decoded(line).find("OPTIONS") != std::string::npos;
            tagNext = false;
        } else if (inOptions && (line == ".TP" || line == ".TQ")) {
            tagNext = true;
        } else if (tagNext) {
            for (const std::string& option : OptionsIn(Decoded(line)))
                options.insert(option);
            tagNext = false;
        }
    }
    return options;
}

std::set<std::string> CodePagesIn(std::string_view text)
{
    std::set<std::string> pages;
    for (const std::string& word : Words(text)) {
        // Needs at least one digit after CP, since all_of is true for an empty range and would let
        // a bare "CP" through.
        const bool cp = word.size() > 2 && word.starts_with("CP") &&
                        std::all_of(word.begin() + 2, word.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        if (cp || word == "auto" || word == "UTF-8")
            pages.insert(word);
    }
    return pages;
}

} // namespace vantrel::test
