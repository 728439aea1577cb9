#include "BenchArchive.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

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

void PutLe32(std::FILE* file, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                    static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    Put(file, bytes, 4);
}

void PutContent(std::FILE* file, std::int32_t k, std::int32_t size)
{
    const std::vector<char>& pattern = Pattern();
    std::size_t at = (static_cast<std::size_t>(k) * 7919) % kPatternSize;
    for (auto left = static_cast<std::size_t>(size); left > 0;) {
        const std::size_t take = std::min(left, kPatternSize - at);
        Put(file, pattern.data() + at, take);
        left -= take;
        at = 0;
    }
}

} // namespace

BenchLayout BenchLayout::Named(std::string_view name)
{
    if (name == "load")
        return {"load", 1'000'000, 10'000, 0, 64};
    if (name == "small")
        return {"small", 10'000, 100, 0, 8192};
    if (name == "big")
        return {"big", 1, 1, 1 << 30, 1 << 30};
    throw std::invalid_argument("unknown layout " + std::string(name) + " (load, small or big)");
}

std::string BenchLayout::StoredName(std::int32_t k) const
{
    // Files come folder by folder, as archivers write them; folders two levels deep.
    const std::int32_t perFolder = (entries + folders - 1) / folders;
    const std::int32_t folder = k / perFolder;
    char name[64];
    std::snprintf(name, sizeof name, "set%03d\\part%03d\\file%07d.dat", static_cast<int>(folder / 100),
                  static_cast<int>(folder % 100), static_cast<int>(k));
    return name;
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
    const FilePtr file = OpenForWriting(path);
    PutLe32(file.get(), layout.entries);
    for (std::int32_t k = 0; k < layout.entries; ++k) {
        const std::string name = layout.StoredName(k);
        PutLe32(file.get(), layout.Size(k));
        PutLe32(file.get(), static_cast<std::int32_t>(name.size()));
        Put(file.get(), name.c_str(), name.size() + 1);
    }
    for (std::int32_t k = 0; k < layout.entries; ++k)
        PutContent(file.get(), k, layout.Size(k));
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
