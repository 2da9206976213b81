# Labels on every test, so that a part of the suite can be run alone:
#   quick     the short loop: runs in seconds (scripts/test --quick runs these, native)
#   slow      takes minutes, or drives whole programs many times (signals, full disks,
#             memory limits, the file over 4 GiB, the installers and the Debian package,
#             the front-end's windows)
#   wine      runs a Windows program under Wine (the win32 and win64 builds)
#   emulated  runs under 32-bit Wine in the emulator qemu-i386 (the win32 build)
# A test is quick or slow by the patterns below; wine and emulated follow
# from the build.
set(TESSARON_SLOW_TESTS
  "^faults_disk_full" "^faults_synced" "^faults_update_kills" "^faults_ending" "^faults_untrusted" "^faults_bounded_memory" "^duonel_past_4gib" "^installer_" "^duonel_package$"
  "^keelwin_e2e_" "^duonel_e2e_wine$" "^damage_matrix_many$")

function(tessaron_label test)
  set(labels quick)
  foreach(pattern IN LISTS TESSARON_SLOW_TESTS)
    if(test MATCHES "${pattern}")
      set(labels slow)
    endif()
  endforeach()
  if(TESSARON_WINE_ARCH)
    list(APPEND labels wine)
  endif()
  if(TESSARON_WINE_ARCH STREQUAL "win32")
    list(APPEND labels emulated)
  endif()
  set_property(TEST ${test} APPEND PROPERTY LABELS ${labels})
endfunction()

# Labels every test of the folder being read: called at the end of each
# folder's CMakeLists.txt that adds tests (set_tests_properties reaches only
# the tests of its own folder).
function(tessaron_label_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_property(labels TEST ${test} PROPERTY LABELS)
    if(NOT labels)
      tessaron_label(${test})
    endif()
  endforeach()
endfunction()
