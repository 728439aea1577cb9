#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "catalog/FileKind.h"

namespace vantrel {
namespace {

// Every extension that gives a kind, as the file list's icons are meant to be
// chosen; nothing else gives one.
const std::map<std::string, int> kKindOfExtension = {
    {".TXT", kKindText},     {".LOG", kKindText},     {".NFO", kKindText},

    {".EXE", kKindProgram},  {".COM", kKindProgram},  {".BAT", kKindProgram},

    {".JPG", kKindPicture},  {".GIF", kKindPicture},  {".JPEG", kKindPicture}, {".AIS", kKindPicture},
    {".EMF", kKindPicture},  {".IFF", kKindPicture},  {".KDC", kKindPicture},  {".PCD", kKindPicture},
    {".PCX", kKindPicture},  {".PIC", kKindPicture},  {".PIX", kKindPicture},  {".PNG", kKindPicture},
    {".PSD", kKindPicture},  {".SGI", kKindPicture},  {".TIF", kKindPicture},  {".TIFF", kKindPicture},
    {".WMF", kKindPicture},

    {".MP3", kKindSound},    {".OGG", kKindSound},    {".WAV", kKindSound},    {".MID", kKindSound},
    {".AIF", kKindSound},    {".AIFF", kKindSound},   {".M3U", kKindSound},    {".SND", kKindSound},
    {".VOC", kKindSound},
};

int ExpectedKind(std::string extension)
{
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto found = kKindOfExtension.find(extension);
    return found == kKindOfExtension.end() ? kKindPlain : found->second;
}

// `extension` in every letter case: each letter upper or lower, all combinations.
std::vector<std::string> EveryLetterCase(const std::string& extension)
{
    std::vector<std::string> spellings{""};
    for (char c : extension) {
        std::vector<std::string> next;
        for (const std::string& start : spellings) {
            next.push_back(start + c);
            if (std::isalpha(static_cast<unsigned char>(c)))
                next.push_back(start + static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
        spellings = std::move(next);
    }
    return spellings;
}

TEST(FileKindTest, EveryExtensionInEveryLetterCaseGivesItsKind)
{
    ASSERT_EQ(kKindOfExtension.size(), 32u);
    for (const auto& [extension, kind] : kKindOfExtension) {
        for (const std::string& spelling : EveryLetterCase(extension)) {
            for (const std::string& name : {"file" + spelling, spelling, "a.b" + spelling, "." + spelling}) {
                SCOPED_TRACE(name);
                EXPECT_EQ(GetFileKind(name, CodePage::Auto()), kind);
            }
        }
        // One letter more or less is another extension.
        for (const std::string& near : {extension + "X", extension.substr(0, extension.size() - 1),
                                        extension.substr(1), "." + extension.substr(2)}) {
            SCOPED_TRACE(near);
            EXPECT_EQ(GetFileKind("file" + near, CodePage::Auto()), ExpectedKind(near));
        }
    }
}

TEST(FileKindTest, OnlyTheWholeLastExtensionCounts)
{
    struct Case {
        const char* name;
        int kind;
    };
    const Case cases[] = {
        {"photo.jpg", kKindPicture},    {"SETUP.Exe", kKindProgram}, {"readme.txt.bak", kKindPlain},
        {"archive.tar.gz", kKindPlain}, {"song.mp4", kKindPlain},    {"README", kKindPlain},
        {"file.", kKindPlain},          {".nfo", kKindText},         {"", kKindPlain},
        {"a.txt\\b", kKindPlain},       {"a.txt ", kKindPlain},      {"a .txt", kKindText},
        {"txt", kKindPlain},            {"a.bak.TXT", kKindText},    {"a..txt", kKindText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileKind(c.name, CodePage::Auto()), c.kind);
    }
}

TEST(FileKindTest, DotInsideADoubleByteCharacterIsNoExtension)
{
    const CodePage cp932 = CodePage::FromName("CP932");
    // "\x81\x2E" ends with the value of '.' but is one CP932 character.
    EXPECT_EQ(GetFileKind("a\x81\x2Etxt", CodePage::Auto()), kKindText);
    EXPECT_EQ(GetFileKind("a\x81\x2Etxt", cp932), kKindPlain);
    EXPECT_EQ(GetFileKind("a.log\x81\x2Etxt", cp932), kKindPlain);
    EXPECT_EQ(GetFileKind("\x83\x5C.TXT", cp932), kKindText);
    // A trail byte 't' after a lead byte is not upper-cased into ".TXT".
    EXPECT_EQ(GetFileKind("a.\x81txt", cp932), kKindPlain);
}

} // namespace
} // namespace vantrel
