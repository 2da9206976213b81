# 64-bit Windows: the same sources, run under Wine by the tests.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(TESSARON_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
