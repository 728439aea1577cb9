#include "cli/Console.h"

#include <string>
#include <unistd.h>

#include "base/Error.h"
#include "cli/DisplayText.h"

namespace vantrel {

Console::Console() : m_out(STDOUT_FILENO, "standard output") {}

void Console::Complain(std::string_view message, std::string_view hint)
{
    try {
        m_out.Flush();
    } catch (const Error&) {
        // The message below matters more than the output that was lost.
    }
    std::string line = "unsnarv: " + ForTerminal(message) + "\n";
    if (!hint.empty())
        line.append(ForTerminal(hint)).append("\n");
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t written = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

} // namespace vantrel
