// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ListItemRange.h"

#include <cstdlib>

#include <QFile>

#include "app/FileListView.h"
#include "app/VantrelExplorerApp.h"
#include "framework/Document.h"

namespace vantrel {

// Names the open archive and rebuilds a stored file's range from its list row and the global
// catalog.
std::string ArchivePathOf(const Document& document)
{
    return document.GetPath();
}

StoredRange RangeOfItem(const FileListView& list, int item)
{
    // Text that starts with no number reads as position 0.
    const QByteArray position = list.GetItemText(item, kColumnPosition).toLatin1();
    return {theApp.m_catalog.m_nDataStart, static_cast<std::int32_t>(std::strtoll(position.constData(), nullptr, 10)),
            list.GetItemData(item)};
}

} // namespace vantrel
