// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the directory of an archive of 1,000,000 entries in 10,000 folders, with
// ASCII names and with Japanese ones, under Automatic and in a page given by name.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "BenchArchive.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"

namespace {

// Generated once per run below $TMPDIR and removed at the end.
class MillionArchive {
public:
    explicit MillionArchive(const char* layout)
    {
        const char* tmp = std::getenv("TMPDIR");
        m_path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantrel-load-bench-" + std::to_string(getpid()) + "-" +
                 layout + ".snarv";
        vantrel::bench::WriteBenchArchive(vantrel::bench::BenchLayout::Named(layout), m_path);
    }
    ~MillionArchive() { std::filesystem::remove(m_path); }
    MillionArchive(const MillionArchive&) = delete;
    MillionArchive& operator=(const MillionArchive&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

const MillionArchive& Archive()
{
    static const MillionArchive archive("load");
    return archive;
}

const MillionArchive& JapaneseArchive()
{
    static const MillionArchive archive("load-cp932");
    return archive;
}

/// ReadDirectory of `path` in `codePage` (Automatic: the page chosen from the names).
void ReadInto(benchmark::State& state, const std::string& path, const vantrel::CodePage& codePage,
              const char* expectedPage)
{
    const std::size_t bufferSize = static_cast<std::size_t>(state.range(0));
    std::size_t records = 0;
    for (auto _ : state) {
        auto catalog = std::make_unique<vantrel::Catalog>();
        vantrel::File file = vantrel::File::OpenForReading(path);
        vantrel::LoadStream in(file, bufferSize);
        vantrel::ReadDirectory(in, *catalog, codePage);
        records = catalog->m_fileList.size();
        if (records != 1'000'000 || catalog->m_folderList.size() != 10'000 ||
            catalog->m_codePage.Name() != expectedPage)
            state.SkipWithError("the catalog does not hold what was generated");
        benchmark::DoNotOptimize(catalog->m_nDataStart);
        state.PauseTiming(); // freeing the catalog is not part of the load
        catalog.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(records);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(records));
}

// As the viewer and unsnarv read by default: Automatic, which finds every name
// plain ASCII and chooses UTF-8.
void BM_ReadDirectory(benchmark::State& state)
{
    ReadInto(state, Archive().Path(), vantrel::CodePage::Auto(), "UTF-8");
}

// The same archive in a page given by name: no detection, what the load cost
// before Automatic chose per archive.
void BM_ReadDirectoryInGivenPage(benchmark::State& state)
{
    static const vantrel::CodePage utf8 = vantrel::CodePage::FromName("UTF-8");
    ReadInto(state, Archive().Path(), utf8, "UTF-8");
}

// Japanese names under Automatic: every name detected, CP932 chosen, and every
// name split again, since ソ's trail byte first passed for a backslash.
void BM_ReadDirectoryJapanese(benchmark::State& state)
{
    ReadInto(state, JapaneseArchive().Path(), vantrel::CodePage::Auto(), "CP932");
}

// The Japanese names in CP932 given by name.
void BM_ReadDirectoryJapaneseInGivenPage(benchmark::State& state)
{
    static const vantrel::CodePage cp932 = vantrel::CodePage::FromName("CP932");
    ReadInto(state, JapaneseArchive().Path(), cp932, "CP932");
}

// The directory read alone, entries handed to a visitor that keeps nothing:
// the floor under the catalog's load and the streamed listing's each pass.
void BM_VisitDirectory(benchmark::State& state)
{
    class Counter : public vantrel::DirectoryVisitor {
    public:
        void Entry(const vantrel::DirectoryEntry& entry) override
        {
            ++m_entries;
            m_bytes += entry.storedName.size();
        }
        std::size_t m_entries = 0;
        std::size_t m_bytes = 0;
    };
    const std::size_t bufferSize = static_cast<std::size_t>(state.range(0));
    const std::string& path = Archive().Path();
    for (auto _ : state) {
        Counter counter;
        std::int32_t fileCount = 0;
        std::int32_t dataStart = 0;
        vantrel::File file = vantrel::File::OpenForReading(path);
        vantrel::LoadStream in(file, bufferSize);
        vantrel::VisitDirectory(in, fileCount, dataStart, counter);
        if (counter.m_entries != 1'000'000)
            state.SkipWithError("the directory does not hold what was generated");
        benchmark::DoNotOptimize(counter.m_bytes);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1'000'000);
}

} // namespace

// 4 KiB is the viewer's stream buffer, 1 MiB the command-line tool's.
BENCHMARK(BM_ReadDirectory)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDirectoryInGivenPage)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDirectoryJapanese)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDirectoryJapaneseInGivenPage)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VisitDirectory)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
