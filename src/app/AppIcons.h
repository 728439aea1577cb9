// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

#include "catalog/FileKind.h"
#include "framework/ImageList.h"

namespace vantrel {

/// The pictures of the program. The role of an image of both image lists is its
/// index (the closed and the open folder, then the kinds of file), 0 to kImageCount - 1.
enum class IconRole {
    FolderClosed = kImageFolderClosed,
    FolderOpen = kImageFolderOpen,
    Plain = kImageFirstKind + kKindPlain,
    Program = kImageFirstKind + kKindProgram,
    Picture = kImageFirstKind + kKindPicture,
    Text = kImageFirstKind + kKindText,
    Sound = kImageFirstKind + kKindSound,
    Application, ///< the program's own icon, in no image list
};

/// How many images each of the application's image lists holds.
inline constexpr int kImageCount = static_cast<int>(IconRole::Application);

/// The index of the picture of `kind` in both image lists.
constexpr int ImageOfKind(FileKind kind) { return kImageFirstKind + kind; }

/// The icon of `role`: the user's icon theme's picture where the theme has one,
/// our own otherwise.
QIcon LoadRoleIcon(IconRole role);

/// Our own picture of `role`, in the program's resources.
QString RoleIconResource(IconRole role);

/// The name under which the theme has the picture of `role` (freedesktop icon
/// naming); our application icon is installed as "vantrel-explorer".
QString RoleIconThemeName(IconRole role);

} // namespace vantrel
