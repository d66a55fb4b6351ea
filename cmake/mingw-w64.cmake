# Cross-builds the protocol core, the exchanges and tarvel-cli as 64-bit Windows programs with
# mingw-w64 (posix thread flavour, for std::thread). Everything is linked statically: wine has
# no mingw runtime DLLs. ctest runs the .exe tests through wine. mingw-w64-i686.cmake sets the
# 32-bit triple and processor and then reads this file.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT TARVEL_MINGW_TRIPLE)
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
  set(TARVEL_MINGW_TRIPLE x86_64-w64-mingw32)
endif()
set(CMAKE_C_COMPILER ${TARVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVEL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TARVEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The top-level CMakeLists replaces this with a wrapper that gives wine the build tree's own
# prefix; plain wine serves a tree configured some other way.
find_program(TARVEL_WINE wine)
if(TARVEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TARVEL_WINE})
endif()
