// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/NameFinder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QCollatorSortKey>

#include "encodings/CodePage.h"
#include "framework/NameCollation.h"

namespace vantrel {

namespace {

/// A stored name can hold no NUL (the directory ends each name with one), so a
/// NUL between the folded names keeps a match from running into the next name.
constexpr char kSeparator = '\0';

/// Bit i set where at[i] is `first` and at[i + distance] is `last`, for the
/// kBlock places from `at`; every byte read lies before `end`.
std::uint32_t BothAtSlowly(const char* at, const char* end, std::size_t distance, char first, char last)
{
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < NameFinder::kBlock && at + i + distance < end; ++i)
        if (at[i] == first && at[i + distance] == last)
            bits |= 1u << i;
    return bits;
}

/// The same where the kBlock places and the bytes `distance` after them lie in the block.
std::uint32_t BothAt(const char* at, std::size_t distance, char first, char last)
{
#if defined(__SSE2__)
    static_assert(NameFinder::kBlock == 16);
    const __m128i firsts = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), _mm_set1_epi8(first));
    const __m128i lasts =
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + distance)), _mm_set1_epi8(last));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(firsts, lasts)));
#else
    return BothAtSlowly(at, at + NameFinder::kBlock + distance, distance, first, last);
#endif
}

/// memcmp(a, b, size) == 0 without its call: the texts are short, and most
/// often every name holds them.
bool SameBytes(const char* a, const char* b, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

bool IsAscii(std::string_view bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::string NameFinder::Folded(const QString& text)
{
    QByteArray folded = text.toCaseFolded().toUtf8();
    folded.replace(kSeparator, QByteArray()); // would match across names
    return folded.toStdString();
}

NameFinder::NameFinder(const Catalog& catalog) : m_catalog(&catalog), m_stamp(catalog.Stamp())
{
    const CodePage& page = catalog.m_codePage;
    const bool asciiAsItself = page.ShowsAsciiAsItself();
    const NameCollation collation;

    // In record order first: each name decoded once, for its key and its folded form.
    std::vector<std::uint32_t> records;
    std::vector<QCollatorSortKey> keys;
    std::vector<std::string_view> bytes;
    std::string folded;
    std::vector<std::uint32_t> starts;
    for (std::size_t i = 0; i < catalog.m_fileList.size(); ++i) {
        const std::string_view name = catalog.NameOf(catalog.m_fileList[i]);
        if (name.empty())
            continue; // a stored folder, no file
        QString shown;
        if (asciiAsItself && IsAscii(name)) {
            // Nearly every name: folding ASCII is lowering its letters.
            shown = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
            starts.push_back(static_cast<std::uint32_t>(folded.size()));
            for (const char c : name)
                folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        } else {
            const std::string utf8 = page.ToUtf8(name);
            shown = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
            starts.push_back(static_cast<std::uint32_t>(folded.size()));
            folded += Folded(shown);
        }
        folded += kSeparator;
        if (folded.size() > UINT32_MAX)
            throw std::length_error("The archive's names are too many to search them.");
        records.push_back(static_cast<std::uint32_t>(i));
        keys.push_back(collation.SortKey(shown));
        bytes.push_back(name);
    }
    starts.push_back(static_cast<std::uint32_t>(folded.size()));

    const std::vector<std::size_t> order = NameCollation::OrderByKeys(keys, bytes);
    keys = {};
    m_order.reserve(order.size());
    m_sizes.reserve(order.size());
    m_starts.reserve(order.size() + 1);
    m_folded.reserve(folded.size());
    for (const std::size_t k : order) {
        m_order.push_back(records[k]);
        m_sizes.push_back(catalog.m_fileList[records[k]].nSize);
        m_starts.push_back(static_cast<std::uint32_t>(m_folded.size()));
        m_folded.append(folded, starts[k], starts[k + 1] - starts[k]);
    }
    m_starts.push_back(static_cast<std::uint32_t>(m_folded.size()));
}

std::vector<std::uint32_t> NameFinder::Find(std::string_view folded) const
{
    std::vector<std::uint32_t> found;
    if (folded.empty())
        return found;
    const std::size_t size = folded.size();
    const char first = folded.front();
    const char last = folded.back();
    const char* const base = m_folded.data();
    const std::size_t total = m_folded.size();
    const std::size_t count = m_order.size();
    std::size_t k = 0; // the first position whose name can still hold a match
    // Every name holds "file" perhaps, so a scan for the first byte alone
    // would stop at every name. Sixteen places at a time are tried for the
    // text's first and its last byte together, and the few that hold both
    // are compared in full. A NUL in none of the texts keeps a match in one name.
    std::size_t at = 0; // the first place where a match may begin
    while (at + size <= total) {
        const std::uint32_t candidates = at + size - 1 + kBlock <= total
                                             ? BothAt(base + at, size - 1, first, last)
                                             : BothAtSlowly(base + at, base + total, size - 1, first, last);
        const char* match = nullptr;
        for (std::uint32_t left = candidates; left != 0 && !match; left &= left - 1) {
            const char* const begin = base + at + std::countr_zero(left);
            if (SameBytes(begin + 1, folded.data() + 1, size - 1))
                match = begin;
        }
        if (!match) {
            at += kBlock;
            continue;
        }
        // The match's position: most often k itself, else found from k by
        // galloping, since matches come in name order.
        const auto offset = static_cast<std::uint32_t>(match - base);
        if (m_starts[k + 1] <= offset) {
            std::size_t step = 1;
            while (k + step < count && m_starts[k + step] <= offset)
                step *= 2;
            const auto upTo = m_starts.begin() + static_cast<std::ptrdiff_t>(std::min(k + step, count) + 1);
            k = static_cast<std::size_t>(
                std::upper_bound(m_starts.begin() + static_cast<std::ptrdiff_t>(k + step / 2), upTo, offset) -
                m_starts.begin() - 1);
        }
        found.push_back(static_cast<std::uint32_t>(k));
        ++k; // one match per name
        at = m_starts[k];
    }
    return found;
}

std::vector<std::uint32_t> NameFinder::Find(std::string_view folded, const std::vector<std::uint32_t>& among) const
{
    std::vector<std::uint32_t> found;
    if (folded.empty())
        return found;
    // Each name looked at where it stands, without a call: the names are short.
    const std::size_t size = folded.size();
    const char first = folded.front();
    for (const std::uint32_t k : among) {
        const std::size_t begin = m_starts[k];
        const std::size_t length = m_starts[k + 1] - 1 - begin; // without the separator
        if (length < size)
            continue;
        const char* const name = m_folded.data() + begin;
        for (std::size_t at = 0; at <= length - size; ++at)
            if (name[at] == first && SameBytes(name + at + 1, folded.data() + 1, size - 1)) {
                found.push_back(k);
                break;
            }
    }
    return found;
}

const FileRecord* NameFinder::RecordAt(std::uint32_t position) const
{
    if (!IsFor(*m_catalog) || position >= m_order.size())
        return nullptr;
    return &m_catalog->m_fileList[m_order[position]];
}

} // namespace vantrel
