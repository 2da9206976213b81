# Compiler flags, the crypto library and the Windows runtime, for all three builds.

# tessaron_flags: how every program of ours is compiled (warnings, the Windows
# API's definitions, and the sanitizers when asked for, with their runtime).
add_library(tessaron_flags INTERFACE)
target_compile_options(tessaron_flags INTERFACE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
if(TESSARON_WERROR)
  target_compile_options(tessaron_flags INTERFACE -Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports overlapping copies inside std::string's own operator+
  # once it is inlined at -O3 (a false positive fixed in GCC 13), and which
  # call sites it flags changes with every unrelated edit. Kept as a warning.
  target_compile_options(tessaron_flags INTERFACE -Wno-error=restrict)
endif()
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The shipped 32-bit build: there size_t is 32 bits, and a narrowing can
  # cut a file length or offset past 4 GiB. Always an error, whatever
  # TESSARON_WERROR says.
  target_compile_options(tessaron_flags INTERFACE -Werror=conversion)
endif()
if(TESSARON_SANITIZE)
  target_compile_options(tessaron_flags INTERFACE -fsanitize=${TESSARON_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(tessaron_flags INTERFACE -fsanitize=${TESSARON_SANITIZE})
endif()
if(NOT WIN32 AND NOT TESSARON_SANITIZE)
  # As Debian builds what it packages (dpkg-buildflags): the C library's
  # checked string and memory functions, a stack protector, and a relocation
  # table that is read-only once the program has started, every symbol
  # bound at its start.
  target_compile_options(tessaron_flags INTERFACE -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  target_link_options(tessaron_flags INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
if(WIN32)
  target_compile_definitions(tessaron_flags INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
endif()

# tessaron_static_runtime: how the share tool and its tests link. On Windows
# only the system's DLLs and libgcrypt's two may be needed at run time: the
# compiler's own runtime (libgcc, libstdc++, winpthread) is linked in. The
# front-end and its test drivers link with -static instead: the whole-archive
# winpthread would bring that library's version resource along, which clashes
# with the front-end's own.
add_library(tessaron_static_runtime INTERFACE)
if(WIN32)
  target_link_options(tessaron_static_runtime INTERFACE -static-libgcc -static-libstdc++
    -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic)
endif()

if(WIN32)
  add_library(tessaron_gcrypt INTERFACE)
  target_link_libraries(tessaron_gcrypt INTERFACE gcrypt gpg-error ws2_32)
  set(TESSARON_GCRYPT_DLLS
    /usr/${TESSARON_TRIPLET}/bin/libgcrypt-20.dll
    /usr/${TESSARON_TRIPLET}/bin/libgpg-error-0.dll)

  # A Windows program finds its DLLs beside it: copy them next to each one.
  function(tessaron_copy_runtime_dlls target)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TESSARON_GCRYPT_DLLS} $<TARGET_FILE_DIR:${target}>)
  endfunction()
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GCRYPT REQUIRED IMPORTED_TARGET libgcrypt)
  add_library(tessaron_gcrypt INTERFACE)
  target_link_libraries(tessaron_gcrypt INTERFACE PkgConfig::GCRYPT)
  function(tessaron_copy_runtime_dlls target)
  endfunction()
endif()
