// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/NameFinder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <QCollatorSortKey>

#include "encodings/CodePage.h"
#include "framework/NameCollation.h"

namespace vantrel {

namespace {

/// A stored name can hold no NUL (the directory ends each name with one), so a
/// NUL between the folded names keeps a match from running into the next name.
constexpr char kSeparator = '\0';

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
    m_starts.reserve(order.size() + 1);
    m_folded.reserve(folded.size());
    for (const std::size_t k : order) {
        m_order.push_back(records[k]);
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
    const char* const base = m_folded.data();
    const char* const end = base + m_folded.size();
    const std::size_t count = m_order.size();
    const char first = folded.front();
    const std::string_view rest = folded.substr(1);
    std::size_t k = 0; // the position whose name holds `at`
    // One scan over the whole block: the first byte by memchr, the rest
    // compared where it stands. Not memmem, which prepares its tables anew at
    // every call, and a text held by every name means a call for every name.
    for (const char* at = base; at < end;) {
        at = static_cast<const char*>(std::memchr(at, first, static_cast<std::size_t>(end - at)));
        if (!at)
            break;
        if (static_cast<std::size_t>(end - at - 1) < rest.size() || std::memcmp(at + 1, rest.data(), rest.size()) != 0) {
            ++at;
            continue;
        }
        // The match's position, found from the last one by galloping, since
        // matches come in name order; a NUL in none of them keeps it in one name.
        const auto offset = static_cast<std::uint32_t>(at - base);
        std::size_t step = 1;
        while (k + step < count && m_starts[k + step] <= offset)
            step *= 2;
        const auto upTo = m_starts.begin() + static_cast<std::ptrdiff_t>(std::min(k + step, count) + 1);
        k = static_cast<std::size_t>(
            std::upper_bound(m_starts.begin() + static_cast<std::ptrdiff_t>(k + step / 2), upTo, offset) -
            m_starts.begin() - 1);
        found.push_back(static_cast<std::uint32_t>(k));
        at = base + m_starts[k + 1]; // the next name: one match per name
        ++k;
    }
    return found;
}

std::vector<std::uint32_t> NameFinder::Find(std::string_view folded, const std::vector<std::uint32_t>& among) const
{
    std::vector<std::uint32_t> found;
    if (folded.empty())
        return found;
    for (const std::uint32_t k : among) {
        const std::size_t begin = m_starts[k];
        const std::size_t length = m_starts[k + 1] - 1 - begin; // without the separator
        if (length >= folded.size() && memmem(m_folded.data() + begin, length, folded.data(), folded.size()))
            found.push_back(k);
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
