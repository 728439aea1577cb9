#pragma once

#include <cstdint>
#include <string>

#include "encodings/CodePage.h"

namespace vantrel {

/// File kinds; each is also the image index of its icon in both image lists.
enum FileKind : int {
    kKindPlain = 0,
    kKindProgram = 1,
    kKindPicture = 2,
    kKindText = 3,
    kKindSound = 4,
};

/// How many kinds there are: the images 0 to kFileKindCount - 1 of both image lists.
inline constexpr int kFileKindCount = kKindSound + 1;

/// Image indices of the folder icons, after the kinds.
inline constexpr int kImageFolderClosed = kFileKindCount;
inline constexpr int kImageFolderOpen = kImageFolderClosed + 1;

/// How many images each of the application's image lists holds.
inline constexpr int kImageCount = kImageFolderOpen + 1;

/// The kind of a file by the extension after its last dot, letter case ignored.
int GetFileKind(std::string name, const CodePage& codePage);

/// The "Size" column's text: bytes up to 1024, then "N KB" up to 1048576, then "N.NN MB".
std::string GetSizeText(std::int32_t nSize);

} // namespace vantrel
