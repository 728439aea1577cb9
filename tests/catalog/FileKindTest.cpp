#include <gtest/gtest.h>

#include "catalog/FileKind.h"

namespace vantrel {
namespace {

TEST(FileKindTest, KindComesFromTheLastExtensionInAnyLetterCase)
{
    struct Case {
        const char* name;
        int kind;
    };
    const Case cases[] = {
        {"photo.jpg", kKindPicture}, {"SETUP.Exe", kKindProgram}, {"readme.txt.bak", kKindPlain},
        {"archive.tar.gz", kKindPlain}, {"image.tif", kKindPicture}, {"image.tiff", kKindPicture},
        {"song.mp4", kKindPlain}, {"README", kKindPlain}, {"file.", kKindPlain}, {".nfo", kKindText},
        {"a.Txt", kKindText}, {"a.TXT", kKindText}, {"a.txt", kKindText}, {"x.log", kKindText},
        {"run.bat", kKindProgram}, {"cmd.com", kKindProgram}, {"a.jpeg", kKindPicture},
        {"a.wmf", kKindPicture}, {"a.psd", kKindPicture}, {"s.ogg", kKindSound}, {"s.aiff", kKindSound},
        {"s.voc", kKindSound}, {"s.m3u", kKindSound}, {"", kKindPlain}, {"a.txt\\b", kKindPlain},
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

TEST(FileKindTest, SizeTextRoundsHalvesUpAtStrictThresholds)
{
    struct Case {
        std::int32_t size;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"}, {1024, "1024"}, {1025, "1 KB"}, {1535, "1 KB"}, {1536, "2 KB"}, {2560, "3 KB"},
        {1048064, "1024 KB"}, {1048576, "1024 KB"}, {1048577, "1.00 MB"}, {1179648, "1.13 MB"},
        {1572864, "1.50 MB"}, {2147483647, "2048.00 MB"}, {-5, "-5"},
        {INT32_MIN, "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(GetSizeText(c.size), c.text);
    }
}

} // namespace
} // namespace vantrel
