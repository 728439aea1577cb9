/*
 * Keeps the process's code page in one object, Auto until set, so references already handed out
 * show later changes.
 */
#include "encodings/CurrentCodePage.h"

namespace vantrel {

namespace {
CodePage& Current()
{
    static CodePage current = CodePage::Auto();
    return current;
}
} // namespace

const CodePage& CurrentCodePage() { return Current(); }

void SetCurrentCodePage(const CodePage& codePage) { Current() = codePage; }

} // namespace vantrel
