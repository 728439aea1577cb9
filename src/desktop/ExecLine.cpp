// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ExecLine.h"

#include <algorithm>
#include <optional>

namespace vantrel {

namespace {

// Turns an Exec line into argument vectors that can be run without a shell. SplitExecLine undoes
// the quoting, CheckLine then refuses misplaced or unknown field codes, and only after both does
// ExpandExecLine put files, name, icon and entry path in their place. Expansion relies on that
// order: it reads codes without testing them again. ExecLineTakesFiles runs the first two steps
// alone and turns their errors into a plain no.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// What the Desktop Entry rules reserve: outside double quotes a shell would
// read each of these as syntax.
bool IsReserved(char c)
{
    static constexpr std::string_view kReserved = "\"'\\><~|&;$*?#()`";
    return kReserved.find(c) != std::string_view::npos;
}

bool EscapableInQuotes(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

bool IsFileCode(char c) { return c == 'f' || c == 'F' || c == 'u' || c == 'U'; }
bool IsDeprecatedCode(char c) { return std::string_view("dDnNvm").find(c) != std::string_view::npos; }

/// The field codes of one argument, checked; the file code it holds, if any.
std::optional<char> CheckCodes(const ExecArgument& argument, bool program, const std::string& entryPath)
{
    std::optional<char> fileCode;
    const std::string& text = argument.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        // ExpandWithin steps past each % without a bounds check and relies on this refusal: "50%"
        // throws, while "50%%" passes.
        if (i + 1 == text.size())
            throw ExecLineError(entryPath, "a lone % at the end of an argument");
        const char code = text[++i];
        // Tested before the rules on place, so an escaped percent sign is accepted in the
        // program's name and inside quotes too.
        if (code == '%')
            continue;
        if (program)
            throw ExecLineError(entryPath, std::string("the field code %") + code + " stands in the program's name");
        if (argument.quoted)
            throw ExecLineError(entryPath, std::string("the field code %") + code + " stands inside quotes");
        // These may stand within a longer argument and more than once, and do not count as file
        // codes.
        if (IsDeprecatedCode(code) || code == 'c' || code == 'k')
            continue;
        // At size 2 the code is the entire argument. %F, %U and %i can become several arguments or
        // none, which has no meaning inside a longer text; "--file=%f" is fine, since %f gives one
        // piece.
        const bool whole = text.size() == 2;
        if (code == 'F' || code == 'U' || code == 'i') {
            if (!whole)
                throw ExecLineError(entryPath, std::string("the field code %") + code + " is not an argument of its own");
        } else if (code != 'f' && code != 'u') {
            throw ExecLineError(entryPath, std::string("unknown field code %") + code);
        }
        if (IsFileCode(code)) {
            // Catches two codes in one argument, as in "%f:%u"; CheckLine catches them when spread
            // over several.
            if (fileCode)
                throw ExecLineError(entryPath, "more than one of the field codes %f %F %u %U");
            fileCode = code;
        }
    }
    return fileCode;
}

/// `text` with its codes expanded, `file` standing for %f or %u.
std::string ExpandWithin(const std::string& text, const std::string& file, const ExecContext& context)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // The character after the % is there, since CheckCodes refused a lone one. Expanded text
        // goes straight to the output and the loop goes on in the input, so a % in a file's name
        // is not taken for a code.
        const char code = text[++i];
        if (code == '%')
            out += '%';
        else if (code == 'f')
            out += file;
        else if (code == 'u')
            out += FileUrl(file);
        else if (code == 'c')
            out += context.name;
        else if (code == 'k')
            out += context.entryPath;
        // The deprecated codes stand for nothing.
    }
    return out;
}

/// The codes of every argument checked; the line's file code, if any.
std::optional<char> CheckLine(const std::vector<ExecArgument>& arguments, const std::string& entryPath)
{
    std::optional<char> fileCode;
    // Argument 0 is the program, where no code but %% may stand.
    for (std::size_t k = 0; k < arguments.size(); ++k)
        if (const std::optional<char> code = CheckCodes(arguments[k], k == 0, entryPath)) {
            if (fileCode)
                throw ExecLineError(entryPath, "more than one of the field codes %f %F %u %U");
            fileCode = code;
        }
    return fileCode;
}

} // namespace

// The text in "what" is set into a sentence that ends with a period here, so callers pass a clause
// without one.
ExecLineError::ExecLineError(const std::string& entryPath, const std::string& what)
    : Error("The Exec line of \"" + entryPath + "\" cannot be run: " + what + ".", entryPath)
{
}

std::vector<ExecArgument> SplitExecLine(std::string_view exec, const std::string& entryPath)
{
    std::vector<ExecArgument> arguments;
    std::size_t i = 0;
    while (true) {
        while (i < exec.size() && IsSpace(exec[i]))
            ++i;
        if (i == exec.size())
            break;
        ExecArgument argument;
        // Quotes are recognised only at the start of an argument. In --name="a b" the quote comes
        // later and is refused below as a reserved character. An empty pair of quotes gives an
        // empty argument, which is kept.
        if (exec[i] == '"') {
            argument.quoted = true;
            for (++i;; ++i) {
                if (i == exec.size())
                    throw ExecLineError(entryPath, "a double quote is not closed");
                if (exec[i] == '"')
                    break;
                if (exec[i] == '\\') {
                    if (i + 1 == exec.size() || !EscapableInQuotes(exec[i + 1]))
                        throw ExecLineError(entryPath, "a backslash in quotes escapes none of \" ` $ \\");
                    // Steps onto the escaped character, so the line below copies it and the loop
                    // does not take an escaped quote for the closing one: "a \"b\"" gives a "b".
                    ++i;
                }
                argument.text += exec[i];
            }
            ++i;
            // Without this, "a"b would split into two arguments where a shell sees one.
            if (i < exec.size() && !IsSpace(exec[i]))
                throw ExecLineError(entryPath, "a closing quote is not the end of its argument");
        } else {
            for (; i < exec.size() && !IsSpace(exec[i]); ++i) {
                if (IsReserved(exec[i]))
                    throw ExecLineError(entryPath, std::string("the character ") + exec[i] +
                                                       " stands outside quotes, as a shell would read it");
                argument.text += exec[i];
            }
        }
        arguments.push_back(std::move(argument));
    }
    // An empty line or one of spaces alone ends here, so callers can count on argument 0.
    if (arguments.empty())
        throw ExecLineError(entryPath, "it names no program");
    return arguments;
}

bool ExecLineTakesFiles(std::string_view exec)
{
    try {
        // The path only serves the error text, which is dropped here, so an empty one will do.
        return CheckLine(SplitExecLine(exec, std::string()), std::string()).has_value();
    } catch (const ExecLineError&) {
    }
    return false;
}

std::vector<std::vector<std::string>> ExpandExecLine(std::string_view exec, const std::vector<std::string>& files,
                                                     const ExecContext& context)
{
    // Checked before anything is expanded, so one bad path refuses the whole call instead of
    // leaving some commands built. It also keeps the empty string free to mean "no file" below.
    for (const std::string& file : files)
        if (file.empty() || file.front() != '/')
            throw ExecLineError(context.entryPath, "the file \"" + file + "\" is not an absolute path");
    const std::vector<ExecArgument> arguments = SplitExecLine(exec, context.entryPath);
    const std::optional<char> fileCode = CheckLine(arguments, context.entryPath);

    // %f and %u take one file each: a process for every file, or one without a
    // file when there is none. The other codes give all files to one process.
    const bool perFile = fileCode == 'f' || fileCode == 'u';
    std::vector<std::string> each = perFile ? files : std::vector<std::string>{};
    // One round without a file is needed for %F, %U and lines with no file code, which do not use
    // the loop's file, and for %f or %u when no files were given. With files /a and /b, "view %f"
    // gives two commands and "view %F" one.
    if (each.empty())
        each.push_back(std::string());
    std::vector<std::vector<std::string>> commands;
    for (const std::string& file : each) {
        std::vector<std::string> command;
        for (const ExecArgument& argument : arguments) {
            const std::string& text = argument.text;
            if (!argument.quoted && text == "%F") {
                command.insert(command.end(), files.begin(), files.end());
            } else if (!argument.quoted && text == "%U") {
                for (const std::string& path : files)
                    command.push_back(FileUrl(path));
            } else if (!argument.quoted && text == "%i") {
                // Without an icon both arguments go, so that --icon does not take the next
                // argument as its value.
                if (!context.icon.empty()) {
                    command.push_back("--icon");
                    command.push_back(context.icon);
                }
            } else if (!argument.quoted && text.size() == 2 && text[0] == '%' &&
                       (IsDeprecatedCode(text[1]) || (IsFileCode(text[1]) && file.empty()))) {
                // A code that stands for nothing takes its argument with it.
            } else {
                // With no file, "view %f" loses its second argument above, but "view --file=%f"
                // comes here and keeps "--file=". An empty name likewise leaves %c as an empty
                // argument.
                command.push_back(ExpandWithin(text, file, context));
            }
        }
        commands.push_back(std::move(command));
    }
    return commands;
}

std::string FileUrl(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : path) {
        // A plain char may be negative for bytes above 127, and shifting it would give a wrong
        // index into kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += c;
        } else {
            // The high four bits come first: a space is 0x20 and becomes %20, and the two UTF-8
            // bytes of "é" become %C3%A9.
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0xF];
        }
    }
    return url;
}

} // namespace vantrel
