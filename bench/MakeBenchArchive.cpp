// SPDX-License-Identifier: GPL-3.0-or-later
// make-bench-archive LAYOUT [--snarv FILE] [--tar FILE] [--tree DIR]: writes the
// layout's content as a snarv archive, as an equivalent tar, and as a directory tree.
#include <cstdio>
#include <exception>
#include <string_view>

#include "BenchArchive.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: make-bench-archive load|load-100k|load-10k|small|big|big-128m"
                         " [--snarv FILE] [--tar FILE] [--tree DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc % 2 != 0)
        return Usage();
    try {
        const auto layout = vantrel::bench::BenchLayout::Named(argv[1]);
        for (int i = 2; i + 1 < argc; i += 2) {
            const std::string_view option = argv[i];
            if (option == "--snarv")
                vantrel::bench::WriteBenchArchive(layout, argv[i + 1]);
            else if (option == "--tar")
                vantrel::bench::WriteBenchTar(layout, argv[i + 1]);
            else if (option == "--tree")
                vantrel::bench::WriteBenchTree(layout, argv[i + 1]);
            else
                return Usage();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-bench-archive: %s\n", error.what());
        return 2;
    }
    return 0;
}
