# Cross-compiles for Windows with mingw-w64 (posix threads, for std::call_once and std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(HM_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${HM_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HM_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${HM_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${HM_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The shipped build: compiled and linked only, since 32-bit code cannot run on
# the build machines; no emulator, so no tests are registered.
