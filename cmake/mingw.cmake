# What both Windows toolchains share; each sets TESSARON_TRIPLET and
# CMAKE_SYSTEM_PROCESSOR first. The -posix compilers are named directly: the
# sources need their thread model (std::thread, std::mutex), whichever one
# the system's unsuffixed names point to.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER   ${TESSARON_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSARON_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${TESSARON_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TESSARON_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
