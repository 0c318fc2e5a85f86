# Cross-compiles for Windows with mingw-w64 (posix threads, for std::call_once and std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(HM_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HM_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HM_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${HM_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${HM_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The tested build: test programs run under Wine's 64-bit loader (the `wine`
# wrapper would prefer a 32-bit loader where one is installed).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
