// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppIcons.h"

namespace vantrel {

namespace {

// Keeps one table from a picture's role to its theme name and its built-in resource path, from
// which the public functions take their half; LoadRoleIcon combines both, with the resource as the
// fallback.
struct RoleIcon {
    const char* themeName;
    const char* resource;
};

RoleIcon RoleIconOf(IconRole role)
{
    // There is no default label, so a compiler can warn when a new role has no case.
    switch (role) {
    case IconRole::Plain:        return {"application-octet-stream", ":/icons/plain.svg"};
    case IconRole::Program:      return {"application-x-executable", ":/icons/program.svg"};
    case IconRole::Picture:      return {"image-x-generic", ":/icons/picture.svg"};
    case IconRole::Text:         return {"text-x-generic", ":/icons/text.svg"};
    case IconRole::Sound:        return {"audio-x-generic", ":/icons/sound.svg"};
    case IconRole::FolderClosed: return {"folder", ":/icons/folder-closed.svg"};
    case IconRole::FolderOpen:   return {"folder-open", ":/icons/folder-open.svg"};
    case IconRole::Application:  return {"vantrel-explorer", ":/icons/vantrel-explorer.svg"};
    }
    // Reached for a value outside the enumerators; the empty strings keep the callers from reading
    // null pointers.
    return {"", ""};
}

} // namespace

QString RoleIconResource(IconRole role)
{
    return QString::fromLatin1(RoleIconOf(role).resource);
}

QString RoleIconThemeName(IconRole role)
{
    return QString::fromLatin1(RoleIconOf(role).themeName);
}

QIcon LoadRoleIcon(IconRole role)
{
    return QIcon::fromTheme(RoleIconThemeName(role), QIcon(RoleIconResource(role)));
}

} // namespace vantrel
