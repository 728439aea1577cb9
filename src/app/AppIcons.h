#pragma once

#include <QIcon>
#include <QString>

namespace vantrel {

/// The pictures of the program. The first seven are, in this order, the images
/// 0 to 6 of both image lists: the five file kinds, then the closed and the open
/// folder.
enum class IconRole { Plain, Program, Picture, Text, Sound, FolderClosed, FolderOpen, Application };

inline constexpr IconRole kImageListRoles[] = {IconRole::Plain,  IconRole::Program,      IconRole::Picture,
                                               IconRole::Text,   IconRole::Sound,        IconRole::FolderClosed,
                                               IconRole::FolderOpen};

/// The icon of `role`: the user's icon theme's picture where the theme has one,
/// our own otherwise.
QIcon LoadRoleIcon(IconRole role);

/// Our own picture of `role`, in the program's resources.
QString RoleIconResource(IconRole role);

/// The name under which the theme has the picture of `role` (freedesktop icon
/// naming); our application icon is installed as "vantrel-explorer".
QString RoleIconThemeName(IconRole role);

} // namespace vantrel
