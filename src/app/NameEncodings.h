#pragma once

#include <span>

namespace vantrel {

/// A code page the View menu offers for the names stored in archives.
struct NameEncoding {
    const char* menuText;
    const char* codePage; ///< as CodePage::FromName takes it
    const char* prompt;   ///< the status bar's text while the item is highlighted
};

/// The offered code pages, in menu order; the first is the default.
std::span<const NameEncoding> NameEncodings();

} // namespace vantrel
