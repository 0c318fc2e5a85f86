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

# The shipped build, tested as it ships: its test programs run under Wine's
# 32-bit loader, in a 64-bit prefix as on 64-bit Windows (where the kernel
# runs no 32-bit code, scripts/setup has qemu run that loader).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
