# The 32-bit Windows build (i686, for older tills): the same as mingw-w64.cmake with the i686
# compilers. wine runs it where wine32 is installed.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TARVEL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# GCC 12 for i686 warns falsely about copies into vectors and strings at -O2 and above (its bugs
# 105329 and its kin), in code the 64-bit and Linux builds compile cleanly with these warnings on.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict -Wno-stringop-overflow")
