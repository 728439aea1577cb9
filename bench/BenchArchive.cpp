// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <stdexcept>
#include <vector>

#include "archive/ArchiveWriter.h"

namespace vantrel::bench {

namespace {

// Contents are cut from one block of pseudo-random bytes, at an offset that
// differs per file, so files differ from each other without costing a random
// generator per byte.
constexpr std::size_t kPatternSize = (std::size_t{1} << 20) + 7;

const std::vector<char>& Pattern()
{
    static const std::vector<char> pattern = [] {
        std::vector<char> bytes(kPatternSize);
        std::uint64_t x = 0x9E3779B97F4A7C15u;
        for (char& byte : bytes) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            byte = static_cast<char>(x >> 56);
        }
        return bytes;
    }();
    return pattern;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenForWriting(const std::string& path)
{
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error("cannot create " + path);
    std::setvbuf(file.get(), nullptr, _IOFBF, std::size_t{1} << 20);
    return file;
}

void Put(std::FILE* file, const void* data, std::size_t size)
{
    if (std::fwrite(data, 1, size, file) != size)
        throw std::runtime_error("write failed");
}

std::size_t PatternStart(std::int32_t k) { return (static_cast<std::size_t>(k) * 7919) % kPatternSize; }

void PutContent(std::FILE* file, std::int32_t k, std::int32_t size)
{
    const std::vector<char>& pattern = Pattern();
    std::size_t at = PatternStart(k);
    for (auto left = static_cast<std::size_t>(size); left > 0;) {
        const std::size_t take = std::min(left, kPatternSize - at);
        Put(file, pattern.data() + at, take);
        left -= take;
        at = 0;
    }
}

// The same bytes as PutContent, for the archive writer.
class ContentSource final : public ByteSource {
public:
    ContentSource(std::int32_t k, std::int32_t size) : m_at(PatternStart(k)), m_left(static_cast<std::size_t>(size)) {}

    std::size_t Read(char* buffer, std::size_t size) override
    {
        const std::size_t take = std::min({size, m_left, kPatternSize - m_at});
        std::memcpy(buffer, Pattern().data() + m_at, take);
        m_left -= take;
        m_at = (m_at + take) % kPatternSize;
        return take;
    }

private:
    std::size_t m_at;
    std::size_t m_left;
};

// One ustar header block. Fields are octal text; the checksum is the byte sum
// of the block with the checksum field read as blanks.
void PutTarHeader(std::FILE* file, const std::string& path, char type, std::uint64_t size)
{
    if (path.size() > 100)
        throw std::runtime_error("tar path longer than 100 bytes: " + path);
    char block[512] = {};
    std::memcpy(block, path.data(), path.size());
    std::snprintf(block + 100, 8, "%07o", type == '5' ? 0755u : 0644u);
    std::snprintf(block + 108, 8, "%07o", 0u);
    std::snprintf(block + 116, 8, "%07o", 0u);
    std::snprintf(block + 124, 12, "%011llo", static_cast<unsigned long long>(size));
    std::snprintf(block + 136, 12, "%011llo", 1'700'000'000ull);
    std::memset(block + 148, ' ', 8);
    block[156] = type;
    std::memcpy(block + 257, "ustar", 6);
    std::memcpy(block + 263, "00", 2);
    std::memcpy(block + 265, "root", 4);
    std::memcpy(block + 297, "root", 4);
    unsigned sum = 0;
    for (const char c : block)
        sum += static_cast<unsigned char>(c);
    std::snprintf(block + 148, 8, "%06o", sum);
    block[155] = ' ';
    Put(file, block, sizeof block);
}

/// `layout` with its records in a fixed shuffled order (the same in every run).
BenchLayout Shuffled(BenchLayout layout)
{
    layout.order.resize(static_cast<std::size_t>(layout.entries));
    for (std::size_t k = 0; k < layout.order.size(); ++k)
        layout.order[k] = static_cast<std::int32_t>(k);
    std::uint64_t x = 0x2545F4914F6CDD1Du;
    for (std::size_t k = layout.order.size() - 1; k > 0; --k) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::swap(layout.order[k], layout.order[static_cast<std::size_t>(x % (k + 1))]);
    }
    return layout;
}

} // namespace

BenchLayout BenchLayout::Named(std::string_view name)
{
    // The listing layouts have 100 files per folder on average, and a tenth of
    // all entries in their first folder, so that one folder's list is long.
    if (name == "load")
        return {"load", 1'000'000, 10'000, 0, 64, 100'000, {}, false};
    if (name == "load-100k")
        return {"load-100k", 100'000, 1'000, 0, 64, 10'000, {}, false};
    if (name == "load-10k")
        return {"load-10k", 10'000, 100, 0, 64, 1'000, {}, false};
    if (name == "load-cp932")
        return {"load-cp932", 1'000'000, 10'000, 0, 64, 100'000, {}, true};
    // Ten million entries: 100 a folder on average in 100,000 folders, or 1,000
    // a folder in 10,000; the first folder again a tenth of them.
    if (name == "load-10m")
        return {"load-10m", 10'000'000, 100'000, 0, 64, 1'000'000, {}, false};
    if (name == "load-10m-shuffled")
        return Shuffled({"load-10m-shuffled", 10'000'000, 100'000, 0, 64, 1'000'000, {}, false});
    if (name == "load-10m-10k")
        return {"load-10m-10k", 10'000'000, 10'000, 0, 64, 1'000'000, {}, false};
    if (name == "small")
        return {"small", 10'000, 100, 0, 8192, 0, {}, false};
    // The same files as "small"; the records in an order that a list of
    // files gives rather than a walk of the tree.
    if (name == "small-shuffled")
        return Shuffled({"small-shuffled", 10'000, 100, 0, 8192, 0, {}, false});
    if (name == "three")
        return {"three", 3, 1, 0, 64, 0, {}, false};
    if (name == "big")
        return {"big", 1, 1, 1 << 30, 1 << 30, 0, {}, false};
    if (name == "big-128m")
        return {"big-128m", 1, 1, 1 << 27, 1 << 27, 0, {}, false};
    throw std::invalid_argument("unknown layout " + std::string(name) +
                                " (load, load-100k, load-10k, load-cp932, load-10m, load-10m-shuffled, load-10m-10k, small, "
                                "small-shuffled, three, big or big-128m)");
}

std::int32_t BenchLayout::FolderOf(std::int32_t k) const
{
    // Files come folder by folder, as archivers write them.
    if (k < firstFolderEntries)
        return 0;
    const std::int64_t rest = entries - firstFolderEntries;
    const std::int64_t restFolders = firstFolderEntries > 0 ? folders - 1 : folders;
    const std::int64_t first = firstFolderEntries > 0 ? 1 : 0;
    return static_cast<std::int32_t>(first + (std::int64_t{k} - firstFolderEntries) * restFolders / rest);
}

std::string BenchLayout::StoredName(std::int32_t k) const
{
    // Folders two levels deep.
    const std::int32_t folder = FolderOf(k);
    char stored[64];
    const int set = static_cast<int>(folder / 100), part = static_cast<int>(folder % 100);
    if (japanese) // CP932: データ, 画像, ソフト
        std::snprintf(stored, sizeof stored, "\x83\x66\x81\x5B\x83\x5E%03d\\\x89\xE6\x91\x9C%03d\\\x83\x5C\x83\x74\x83\x67%07d.dat",
                      set, part, static_cast<int>(k));
    else
        std::snprintf(stored, sizeof stored, "set%03d\\part%03d\\file%07d.dat", set, part, static_cast<int>(k));
    return stored;
}

std::int32_t BenchLayout::Size(std::int32_t k) const
{
    if (maxSize == minSize)
        return minSize;
    const std::uint64_t spread = static_cast<std::uint64_t>(maxSize - minSize) + 1;
    return minSize + static_cast<std::int32_t>((static_cast<std::uint64_t>(k) * 2654435761u) % spread);
}

void WriteBenchArchive(const BenchLayout& layout, const std::string& path)
{
    FileSink sink(path);
    ArchiveWriter writer(sink, layout.entries);
    for (std::int32_t record = 0; record < layout.entries; ++record) {
        const std::int32_t k = layout.FileAt(record);
        writer.AddEntry(layout.StoredName(k), layout.Size(k));
    }
    for (std::int32_t record = 0; record < layout.entries; ++record) {
        const std::int32_t k = layout.FileAt(record);
        ContentSource content(k, layout.Size(k));
        writer.WriteData(content);
    }
    writer.Finish();
    sink.Close();
}

void WriteBenchTar(const BenchLayout& layout, const std::string& path)
{
    const FilePtr file = OpenForWriting(path);
    static const char zeros[512] = {};
    std::set<std::string> madeFolders;
    for (std::int32_t record = 0; record < layout.entries; ++record) {
        const std::int32_t k = layout.FileAt(record);
        std::string tarPath = layout.StoredName(k);
        for (char& c : tarPath)
            if (c == '\\')
                c = '/';
        // A directory entry before the first file of each folder (and of its
        // parent), as an archiver given the tree writes them; in a shuffled
        // order too, each folder gets one entry, where its first file comes.
        const std::string folder = tarPath.substr(0, tarPath.rfind('/') + 1);
        for (std::size_t slash = folder.find('/'); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
            const std::string level = folder.substr(0, slash + 1);
            if (madeFolders.insert(level).second)
                PutTarHeader(file.get(), level, '5', 0);
        }
        const auto size = static_cast<std::size_t>(layout.Size(k));
        PutTarHeader(file.get(), tarPath, '0', size);
        PutContent(file.get(), k, layout.Size(k));
        Put(file.get(), zeros, (512 - size % 512) % 512);
    }
    Put(file.get(), zeros, 512);
    Put(file.get(), zeros, 512);
    if (std::fflush(file.get()) != 0)
        throw std::runtime_error("write failed: " + path);
}

void WriteBenchTree(const BenchLayout& layout, const std::string& dir)
{
    for (std::int32_t k = 0; k < layout.entries; ++k) {
        std::string name = layout.StoredName(k);
        for (char& c : name)
            if (c == '\\')
                c = '/';
        const std::filesystem::path path = std::filesystem::path(dir) / name;
        std::filesystem::create_directories(path.parent_path());
        const FilePtr file = OpenForWriting(path.string());
        PutContent(file.get(), k, layout.Size(k));
        if (std::fflush(file.get()) != 0)
            throw std::runtime_error("write failed: " + path.string());
    }
}

} // namespace vantrel::bench
