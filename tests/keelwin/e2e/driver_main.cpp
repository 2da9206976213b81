// The end-to-end driver: runs the GoogleTest cases given on its command
// line, or with --screenshots FOLDER [FILE NAME] takes the README's
// screenshots (of a file by that name).
#include "screenshots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <string>

int wmain(int argc, wchar_t** argv) {
    try {
        if ((argc == 3 || argc == 4) && std::wstring(argv[1]) == L"--screenshots")
            return argc == 3 ? takeScreenshots(argv[2]) : takeScreenshots(argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screenshots: %s\n", e.what());
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
