#pragma once

#include "encodings/CodePage.h"

namespace vantrel {

/// The process-wide code page, the stand-in for the system's ANSI code page.
const CodePage& CurrentCodePage();
void SetCurrentCodePage(const CodePage& codePage);

} // namespace vantrel
