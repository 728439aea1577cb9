// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// Walks a command line the way unsnarv and snarv both read one: options may
/// stand before or after the operands; short options bundle (-lq) and take
/// their value attached or as the next argument (-OCP932, -O CP932); long
/// options take it after '=' or as the next argument; "--" ends the options,
/// and a lone "-" is an operand. What each option means is the caller's: the
/// scanner hands it the option and, when asked, its value. Throws UsageError.
class OptionScanner {
public:
    explicit OptionScanner(const std::vector<std::string_view>& args) : m_args(args) {}

    /// Calls `onLong` with each long option's name ("--list"), `onShort` with
    /// each short option's letter, and returns the operands in their order.
    std::vector<std::string_view> Scan(const std::function<void(std::string_view name)>& onLong,
                                       const std::function<void(char letter)>& onShort);

    /// The value of the option being handled: the rest of its argument if any,
    /// else the next argument. A short option's value ends its bundle.
    std::string Value();

    /// Refuses a value given to the long option being handled (--help=x).
    void NoValue() const;

    /// Refuses the option being handled as one the program does not know.
    [[noreturn]] void Unknown() const;

private:
    void ShortOptions(std::string_view arg, const std::function<void(char letter)>& onShort);

    const std::vector<std::string_view>& m_args;
    std::size_t m_next = 0;
    std::string m_option;        ///< the option being handled, as a message names it
    std::string_view m_attached; ///< the value given within its argument
    bool m_hasAttached = false;
    bool m_valueTaken = false;
};

} // namespace vantrel
