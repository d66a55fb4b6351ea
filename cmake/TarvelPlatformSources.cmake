# One rule for sources that belong to one platform: a file ending in _posix.cpp is built
# everywhere but Windows, one ending in _win32.cpp only on Windows, and every other file
# everywhere. A folder globs its sources and passes them through this.
#
#   tarvel_platform_sources(<variable> <file>...)
#
# sets <variable> to the files of this build's platform, in the order given.
function(tarvel_platform_sources variable)
  set(kept ${ARGN})
  if(WIN32)
    list(FILTER kept EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER kept EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${variable} ${kept} PARENT_SCOPE)
endfunction()
