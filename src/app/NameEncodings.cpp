#include "app/NameEncodings.h"

namespace vantrel {

std::span<const NameEncoding> NameEncodings()
{
    static constexpr NameEncoding kEncodings[] = {
        {"&Automatic", "auto",
         "Show names in the code page that all of the archive's names read best in, chosen for each archive."},
        {"UTF-8", "UTF-8", "Show names as UTF-8, for archives made on Linux or macOS."},
        {"Western (Windows-1252)", "CP1252", "Show names as Windows-1252, for archives made on Western Windows."},
        {"Japanese (Shift-JIS, CP932)", "CP932", "Show names as Shift-JIS, for archives made on Japanese Windows."},
        {"Chinese Simplified (GBK, CP936)", "CP936",
         "Show names as GBK, for archives made on Simplified Chinese Windows."},
        {"Korean (CP949)", "CP949", "Show names as CP949, for archives made on Korean Windows."},
        {"Chinese Traditional (Big5, CP950)", "CP950",
         "Show names as Big5, for archives made on Traditional Chinese Windows."},
    };
    return kEncodings;
}

} // namespace vantrel
