// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a small archive that shows every kind of entry the viewer knows:
// folders and subfolders, each file kind, sizes on both sides of the unit
// thresholds, and two folders whose names differ only in letter case.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make-demo-archive OUTPUT\n";
        return 2;
    }
    struct StoredFile {
        std::string storedName;
        std::string content;
    };
    const std::string text = "Welcome to the demo archive.\n";
    const std::vector<StoredFile> files = {
        {"readme.txt", text},
        {"docs\\manual.txt", std::string(1024, 'm')},
        {"docs\\changes.log", std::string(1025, 'c')},
        {"docs\\img\\logo.png", std::string(2560, '\x89')},
        {"docs\\img\\photo.JPG", std::string(1048577, 'p')},
        {"Docs\\other.nfo", "Another folder, told apart by letter case.\n"},
        {"music\\song.mp3", std::string(1179648, 's')},
        {"music\\intro.wav", std::string(1536, 'w')},
        {"tools\\setup.exe", std::string(4096, 'x')},
        {"tools\\run.bat", "@echo off\r\n"},
        {"tools\\empty.dat", ""},
        {"art\\maps\\town\\y.txt", "town y\n"},
        {"art\\maps\\town\\inn\\x.txt", "inn x\n"},
        {"art\\maps\\townhall\\z.txt", "townhall z\n"},
        {"art\\maps\\w.txt", "maps w\n"},
    };
    try {
        vantrel::FileSink sink(argv[1]);
        vantrel::ArchiveWriter writer(sink, static_cast<std::int64_t>(files.size()));
        for (const StoredFile& file : files)
            writer.AddEntry(file.storedName, static_cast<std::int64_t>(file.content.size()));
        for (const StoredFile& file : files)
            writer.WriteData(file.content);
        writer.Finish();
        sink.Close();
    } catch (const std::exception& error) {
        std::cerr << "make-demo-archive: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
