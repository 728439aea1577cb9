#pragma once

#include <QIcon>
#include <QString>

#include "catalog/FileKind.h"

namespace vantrel {

/// The pictures of the program. The role of an image of both image lists is its
/// index (the file kinds, then the closed and the open folder), 0 to kImageCount - 1.
enum class IconRole {
    Plain = kKindPlain,
    Program = kKindProgram,
    Picture = kKindPicture,
    Text = kKindText,
    Sound = kKindSound,
    FolderClosed = kImageFolderClosed,
    FolderOpen = kImageFolderOpen,
    Application = kImageCount, ///< the program's own icon, in no image list
};

/// The icon of `role`: the user's icon theme's picture where the theme has one,
/// our own otherwise.
QIcon LoadRoleIcon(IconRole role);

/// Our own picture of `role`, in the program's resources.
QString RoleIconResource(IconRole role);

/// The name under which the theme has the picture of `role` (freedesktop icon
/// naming); our application icon is installed as "vantrel-explorer".
QString RoleIconThemeName(IconRole role);

} // namespace vantrel
