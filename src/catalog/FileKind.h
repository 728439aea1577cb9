#pragma once

#include <cstdint>
#include <string>

#include "base/CodePage.h"

namespace vantrel {

/// File kinds; each is also the image index of its icon in both image lists.
enum FileKind : int {
    kKindPlain = 0,
    kKindProgram = 1,
    kKindPicture = 2,
    kKindText = 3,
    kKindSound = 4,
};

/// Image indices of the tree's folder icons, after the five kinds.
inline constexpr int kImageFolderClosed = 5;
inline constexpr int kImageFolderOpen = 6;

/// The kind of a file by the extension after its last dot, letter case ignored.
int GetFileKind(std::string name, const CodePage& codePage = CurrentCodePage());

/// The "Size" column's text: bytes up to 1024, then "N KB" up to 1048576, then "N.NN MB".
std::string GetSizeText(std::int32_t nSize);

} // namespace vantrel
