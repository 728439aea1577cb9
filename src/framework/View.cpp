// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/View.h"

#include <algorithm>

#include "framework/Document.h"

namespace vantrel {

// Registers each view with its document on construction and removes it on destruction, unless the
// pointer is null.
View::View(Document& document) : m_pDocument(&document)
{
    document.m_views.push_back(this);
}

View::~View()
{
    if (m_pDocument)
        std::erase(m_pDocument->m_views, this);
}

bool View::OnCommand(int)
{
    return false;
}

} // namespace vantrel
