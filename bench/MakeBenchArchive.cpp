// make-bench-archive LAYOUT ARCHIVE [TREE]: writes a benchmark archive and,
// given TREE, the same files as a directory tree.
#include <cstdio>
#include <exception>

#include "BenchArchive.h"

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make-bench-archive load|small|big ARCHIVE [TREE]\n");
        return 2;
    }
    try {
        const auto layout = vantrel::bench::BenchLayout::Named(argv[1]);
        vantrel::bench::WriteBenchArchive(layout, argv[2]);
        if (argc == 4)
            vantrel::bench::WriteBenchTree(layout, argv[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-bench-archive: %s\n", error.what());
        return 2;
    }
    return 0;
}
