# One rule for sources that belong to one platform: a file ending in _posix.cpp (a test:
# _posix_test.cpp) is built everywhere but Windows, one ending in _win32.cpp (_win32_test.cpp) only
# on Windows, and every other file everywhere. A folder takes its sources with
# tarvel_folder_sources, which globs them and applies this rule.
#
#   tarvel_platform_sources(<variable> <file>...)
#
# sets <variable> to the files of this build's platform, in the order given.
#
#   tarvel_folder_sources(<variable> <folder>...)
#
# sets <variable> to the *.cpp files of the folders that this platform builds, all but main.cpp:
# that is the folder's program, which its add_executable builds.
function(tarvel_platform_sources variable)
  set(kept ${ARGN})
  if(WIN32)
    list(FILTER kept EXCLUDE REGEX "_posix(_test)?\\.cpp$")
  else()
    list(FILTER kept EXCLUDE REGEX "_win32(_test)?\\.cpp$")
  endif()
  set(${variable} ${kept} PARENT_SCOPE)
endfunction()

function(tarvel_folder_sources variable)
  set(patterns)
  foreach(folder IN LISTS ARGN)
    list(APPEND patterns ${folder}/*.cpp)
  endforeach()
  file(GLOB found CONFIGURE_DEPENDS ${patterns})
  list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
  tarvel_platform_sources(kept ${found})
  set(${variable} ${kept} PARENT_SCOPE)
endfunction()
