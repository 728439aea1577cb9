// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OptionScanner.h"

#include "cli/CommandLine.h"

namespace vantrel {

// Sorts the arguments into operands and options with one index that Scan and Value share, so a
// callback that asks for its option's value also moves the walk past that argument. The option's
// text and attached value are recorded before each callback, and Value, NoValue and Unknown work
// from that record, so they belong inside a callback.
std::vector<std::string_view> OptionScanner::Scan(const std::function<void(std::string_view name)>& onLong,
                                                  const std::function<void(char letter)>& onShort)
{
    std::vector<std::string_view> operands;
    bool optionsEnded = false;
    while (m_next < m_args.size()) {
        const std::string_view arg = m_args[m_next++];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            // Without '=' the position is npos and the whole argument is the name; "--like=a=b"
            // splits at the first '=' into "--like" and "a=b".
            const std::string_view name = arg.substr(0, equals);
            m_option = std::string(name);
            m_hasAttached = equals != std::string_view::npos;
            m_attached = m_hasAttached ? arg.substr(equals + 1) : std::string_view{};
            onLong(name);
        } else {
            ShortOptions(arg, onShort);
        }
    }
    return operands;
}

void OptionScanner::ShortOptions(std::string_view arg, const std::function<void(char letter)>& onShort)
{
    for (std::size_t i = 1; i < arg.size(); ++i) {
        m_option = std::string{'-', arg[i]};
        // For "-OCP932" the rest at 'O' is "CP932"; once Value takes it, the loop must stop, or
        // 'C' would be read as an option.
        m_attached = arg.substr(i + 1);
        m_hasAttached = !m_attached.empty();
        m_valueTaken = false;
        onShort(arg[i]);
        if (m_valueTaken)
            return;
    }
}

std::string OptionScanner::Value()
{
    m_valueTaken = true;
    // An attached value may be empty: "--like=" yields "" and leaves the next argument alone.
    if (m_hasAttached)
        return std::string(m_attached);
    if (m_next >= m_args.size())
        throw UsageError("option " + m_option + " needs a value");
    return std::string(m_args[m_next++]);
}

void OptionScanner::NoValue() const
{
    if (m_hasAttached)
        throw UsageError("option " + m_option + " takes no value");
}

void OptionScanner::Unknown() const { throw UsageError("unknown option " + m_option); }

} // namespace vantrel
