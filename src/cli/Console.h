// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/OutputBuffer.h"

namespace vantrel {

/// Standard output through a large buffer, and one-line messages on standard
/// error that come out after everything printed before them; on a terminal, a
/// status line on standard error that other output clears first.
class Console {
public:
    /// Messages begin with `program` and a colon.
    explicit Console(std::string_view program = "unsnarv");
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    OutputBuffer& Out() { return m_out; }

    /// Standard error is a terminal, where a status line can stand.
    bool ErrIsTerminal() const { return m_errIsTerminal; }
    /// Standard output is a terminal: a line printed there should go out at
    /// once, after the status line is cleared (PutLine).
    bool OutIsTerminal() const { return m_outIsTerminal; }

    /// Shows `text` as the status line on standard error, in place of the one
    /// before (a carriage return, no line end); only where it is a terminal.
    void ShowStatus(std::string_view text);
    /// Removes the status line, if one stands.
    void ClearStatus();

    /// A line on standard output. While a status line stands and standard
    /// output is a terminal too, the status is cleared and the line goes out
    /// at once, so that the two never mix.
    void PutLine(std::string_view line);

    /// Prints "unsnarv: <message>" (the program's name) as one line on standard error; control
    /// characters in the message (from stored names or paths) are shown as '?'.
    /// A second line, `hint`, is shown as it is but for such characters (the
    /// usage error's advice, the reader's detail below its verdict).
    void Complain(std::string_view message, std::string_view hint = {});

private:
    void WriteErr(std::string_view text);

    OutputBuffer m_out;
    bool m_outIsTerminal;
    bool m_errIsTerminal;
    std::size_t m_statusLength = 0; ///< the status line's length; 0: none stands
    std::string m_program;

};

} // namespace vantrel
