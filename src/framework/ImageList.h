// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QList>
#include <QSize>

namespace vantrel {

/// Where the window's image lists keep the folder pictures, which the tree and
/// the folder picker show; the pictures of the kinds of file follow from
/// kImageFirstKind on, in the order of the kinds.
inline constexpr int kImageFolderClosed = 0;
inline constexpr int kImageFolderOpen = 1;
inline constexpr int kImageFirstKind = 2;

/// Images of one square size at fixed indices, the icons of a tree or a list.
class ImageList {
public:
    /// Empties the list and sets the size of its images.
    void Create(int size);
    /// Appends `icon` rendered at the list's size; returns its index.
    int Add(const QIcon& icon);
    void Clear() { m_icons.clear(); }

    int GetImageCount() const { return static_cast<int>(m_icons.size()); }
    QSize ImageSize() const { return QSize(m_nSize, m_nSize); }
    /// The image at `index`, or a null icon for an index outside the list.
    QIcon Icon(int index) const { return m_icons.value(index); }

private:
    int m_nSize = 0;
    QList<QIcon> m_icons;
};

} // namespace vantrel
