# The 32-bit Windows build (i686, for older tills): the same as mingw-w64.cmake with the i686
# compilers. wine runs it where wine32 is installed.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TARVEL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
