// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel {

/// A page that iconv knows but that stored names may not be read in; the
/// message says why, in a sentence for the user.
class CodePageNotOffered : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// A name of a file that a page cannot hold as a stored name's piece; the
/// message says which character, or why.
class NameNotHeld : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// The code page that stored names are written in. Names stay bytes everywhere;
/// the code page only decides which bytes belong together (a double-byte
/// character's trail byte can have the value of '\' or '.'), how the bytes are
/// shown and how they are written as names of files. The four Windows double-byte
/// pages (932, 936, 949, 950) have lead bytes; every other page, UTF-8 included,
/// is treated as single-byte, since UTF-8's trail bytes never equal '\', '/' or '.'.
class CodePage {
public:
    /// The default: searches as for a single-byte page; a name is shown as UTF-8
    /// when it is valid UTF-8 and as Windows-1252 otherwise.
    static CodePage Auto();

    /// "auto", "UTF-8", "CP1252", "CP932", ... or any name iconv knows, offered or
    /// not. Throws std::invalid_argument for a name iconv does not know.
    static CodePage FromName(std::string_view name);

    /// FromName for a page that names may be read in: throws CodePageNotOffered
    /// for a page that is not offered, std::invalid_argument for an unknown name.
    static CodePage OfferedFromName(std::string_view name);

    bool IsAuto() const { return m_kind == Kind::Auto; }
    bool IsDoubleByte() const { return m_kind == Kind::DoubleByte; }

    /// True for the pages in which the bytes 0x01..0x7F stand for themselves as
    /// single bytes, so that '\', '/' and '.' in a stored name are what they seem:
    /// auto and UTF-8; CP932, CP936, CP949 and CP950, whose trail bytes may lie in
    /// that range but belong to their lead byte by its table; and the single-byte
    /// pages whose decoder reads each of those bytes as itself, whatever stands
    /// before or after it, and no other byte as one of them (Windows-125x,
    /// ISO-8859-x and the like). Decided by asking the decoder, not by a list.
    /// Not offered: UTF-7, UTF-16, GB18030, the EUC and ISO-2022 pages, EBCDIC, and
    /// glibc's CP1258, which joins a letter with a following tone mark.
    bool IsOffered() const { return m_offered; }

    /// The name as given to FromName, normalised to upper case ("auto" for Auto()).
    const std::string& Name() const { return m_name; }

    /// True when the byte starts a two-byte character in this page.
    bool IsLeadByte(unsigned char byte) const;

    /// Length of the character that starts at s[i]: 2 for a lead byte followed by
    /// another byte, otherwise 1 (a lone lead byte at the very end counts as one).
    std::size_t CharLengthAt(std::string_view s, std::size_t i) const
    {
        return (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    }

    /// True when every printable ASCII byte shows as itself (ToUtf8), as in
    /// nearly every page: a name of such bytes alone needs no decoding.
    bool ShowsAsciiAsItself() const;

    /// The bytes decoded to UTF-8 for display: always valid UTF-8. Each character
    /// that does not decode (as CharLengthAt cuts them: a lead byte with its trail
    /// byte, or a single byte) becomes one U+FFFD, so a trail byte never shows as
    /// a character of its own.
    std::string ToUtf8(std::string_view bytes) const;

    /// One piece of a stored path (the bytes between two separators) as the name
    /// of a file on disk, in UTF-8. Different pieces give different names, and the
    /// stored bytes can be read back from the name:
    /// - a character that decodes, and that encodes back to the same bytes, is
    ///   written as itself;
    /// - every byte of any other character is written as '%' and two upper-case
    ///   hex digits ("caf\xE9" in UTF-8 gives "caf%E9"), so bytes that do not
    ///   decode never become one shared replacement mark;
    /// - a '%' that stands before two upper-case hex digits is written "%25";
    /// - a name that would be "." or ".." has its dots written "%2E", and a
    ///   character that would bring a '/', a '\' or a NUL is written in hex.
    /// Under auto, a piece that is valid UTF-8 is read as UTF-8 and any other as
    /// Windows-1252, as it is shown; a UTF-8 piece and a Windows-1252 piece can
    /// therefore read alike ("caf\xC3\xA9" and "caf\xE9" both give "café").
    std::string ToFileName(std::string_view piece) const;

    /// The inverse of ToFileName, for a page that is not Automatic: the bytes of
    /// the stored piece that a file named `fileName` (UTF-8, as on disk) comes
    /// from. A '%' and two upper-case hex digits become their byte only where
    /// ToFileName would have written them: for a character that does not decode
    /// or does not read back (cut as the page cuts characters), "%25" before two
    /// such digits, and a whole name "%2E" for a lone dot. Any other '%' is
    /// itself, and every other character is encoded in the page, which must read
    /// it back as the same character. So PieceFromFileName(ToFileName(p)) == p
    /// for every piece p that an unpack writes. Throws NameNotHeld for a name
    /// that is not UTF-8, a character the page cannot hold, a name that would
    /// hold a '\', a '/' or a NUL, and an empty name.
    std::string PieceFromFileName(std::string_view fileName) const;

    friend bool operator==(const CodePage& a, const CodePage& b) { return a.m_name == b.m_name; }

private:
    enum class Kind { Auto, SingleByte, DoubleByte };
    struct Converter;

    CodePage(Kind kind, std::string name, unsigned char leadLow1, unsigned char leadHigh1,
             unsigned char leadLow2, unsigned char leadHigh2);

    bool IsUtf8() const { return m_name == "UTF-8"; }
    std::size_t UnitLengthAt(std::string_view s, std::size_t i) const;
    std::string DecodeByUnits(std::string_view bytes) const;

    Kind m_kind;
    std::string m_name;
    // Lead bytes lie in [low1, high1] or [low2, high2]; empty ranges for single-byte pages.
    unsigned char m_leadLow1, m_leadHigh1, m_leadLow2, m_leadHigh2;
    bool m_offered = false;
    std::shared_ptr<Converter> m_converter; // iconv handles
};

/// Length of the valid UTF-8 sequence at s[i] (1 to 4), or 0 when none starts
/// there: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i);

/// True when `s` is valid UTF-8 from start to end, by Utf8SequenceAt.
bool IsValidUtf8(std::string_view s);

/// True when every byte of `bytes` is printable ASCII (0x20 to 0x7E).
bool IsPrintableAscii(std::string_view bytes);

} // namespace vantrel
