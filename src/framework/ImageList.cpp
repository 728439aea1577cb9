// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ImageList.h"

#include <QPixmap>

namespace vantrel {

void ImageList::Create(int size)
{
    m_nSize = size;
    m_icons.clear();
}

int ImageList::Add(const QIcon& icon)
{
    // Rendered once, so every user of the list draws exactly this picture and size.
    m_icons.append(QIcon(icon.pixmap(ImageSize())));
    return GetImageCount() - 1;
}

} // namespace vantrel
