// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Console.h"

#include <string>
#include <unistd.h>

#include "base/Error.h"
#include "cli/DisplayText.h"

namespace vantrel {

Console::Console(std::string_view program)
    : m_out(STDOUT_FILENO, "standard output"), m_outIsTerminal(::isatty(STDOUT_FILENO) == 1),
      m_errIsTerminal(::isatty(STDERR_FILENO) == 1), m_program(program)
{
}

Console::~Console() { ClearStatus(); }

void Console::WriteErr(std::string_view text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

void Console::ShowStatus(std::string_view text)
{
    if (!m_errIsTerminal)
        return;
    // Lines meant for the same terminal come out before it, not through it.
    if (m_outIsTerminal)
        m_out.Flush();
    std::string line = "\r" + ForTerminal(text);
    // Blanks over what is left of a longer line before.
    const std::size_t length = line.size() - 1;
    if (length < m_statusLength)
        line.append(m_statusLength - length, ' ');
    WriteErr(line);
    m_statusLength = length;
}

void Console::ClearStatus()
{
    if (m_statusLength == 0)
        return;
    WriteErr("\r" + std::string(m_statusLength, ' ') + "\r");
    m_statusLength = 0;
}

void Console::PutLine(std::string_view line)
{
    m_out.Put(line);
    m_out.Put('\n');
    if (m_statusLength > 0 && m_outIsTerminal) {
        ClearStatus();
        m_out.Flush();
    }
}

void Console::Complain(std::string_view message, std::string_view hint)
{
    ClearStatus();
    try {
        m_out.Flush();
    } catch (const Error&) {
        // The message below matters more than the output that was lost.
    }
    std::string line = m_program + ": " + ForTerminal(message) + "\n";
    if (!hint.empty())
        line.append(ForTerminal(hint)).append("\n");
    WriteErr(line);
}

} // namespace vantrel
