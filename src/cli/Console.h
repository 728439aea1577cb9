#pragma once

#include <string_view>

#include "cli/OutputBuffer.h"

namespace vantrel {

/// Standard output through a large buffer, and one-line messages on standard
/// error that come out after everything printed before them.
class Console {
public:
    Console();

    OutputBuffer& Out() { return m_out; }

    /// Prints "unsnarv: <message>" as one line on standard error; control
    /// characters in the message (from stored names or paths) are shown as '?'.
    /// A second line, `hint`, is shown as it is but for such characters (the
    /// usage error's advice, the reader's detail below its verdict).
    void Complain(std::string_view message, std::string_view hint = {});

private:
    OutputBuffer m_out;
};

} // namespace vantrel
