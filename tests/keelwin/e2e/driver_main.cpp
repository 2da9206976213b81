// The end-to-end driver: runs the GoogleTest cases given on its command
// line, or with --screenshots FOLDER takes the README's screenshots.
#include "screenshots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <string>

int wmain(int argc, wchar_t** argv) {
    try {
        if (argc == 3 && std::wstring(argv[1]) == L"--screenshots") return takeScreenshots(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screenshots: %s\n", e.what());
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
