# Third-party libraries built from the sources that scripts/setup unpacked:
# Boost (header-only parts, Filesystem, Iostreams' bzip2 filter), libbzip2 and
# GoogleTest, all with this build's own cross toolchain.

set(HM_DEPS_DIR "/var/cache/hm-deps" CACHE PATH "Where scripts/setup unpacked Boost and bzip2")
set(HM_GOOGLETEST_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources (Debian package googletest)")

if(NOT EXISTS "${HM_DEPS_DIR}/boost/include/boost/version.hpp" OR NOT EXISTS "${HM_DEPS_DIR}/bzip2/bzlib.h")
  message(FATAL_ERROR "Dependencies missing in ${HM_DEPS_DIR}: run scripts/setup first")
endif()

# Third-party code is compiled with its own warnings silenced: they are not ours to fix.
set(hm_quiet_flags -w)

add_library(bz2 STATIC
  ${HM_DEPS_DIR}/bzip2/blocksort.c ${HM_DEPS_DIR}/bzip2/huffman.c
  ${HM_DEPS_DIR}/bzip2/crctable.c ${HM_DEPS_DIR}/bzip2/randtable.c
  ${HM_DEPS_DIR}/bzip2/compress.c ${HM_DEPS_DIR}/bzip2/decompress.c
  ${HM_DEPS_DIR}/bzip2/bzlib.c)
target_include_directories(bz2 SYSTEM PUBLIC ${HM_DEPS_DIR}/bzip2)
# Without BZ_EXPORT, bzlib.h on Windows declares the API as pointers to be
# filled from a DLL; the static library wants plain functions on both sides.
target_compile_definitions(bz2 PUBLIC BZ_EXPORT)
target_compile_options(bz2 PRIVATE ${hm_quiet_flags})

add_library(boost_headers INTERFACE)
target_include_directories(boost_headers SYSTEM INTERFACE ${HM_DEPS_DIR}/boost/include)
target_compile_definitions(boost_headers INTERFACE
  BOOST_ALL_NO_LIB
  # v4 changes what normalisation and equivalence answer; the path rules here rely on v3.
  BOOST_FILESYSTEM_VERSION=3
  BOOST_FILESYSTEM_STATIC_LINK=1
  BOOST_IOSTREAMS_STATIC_LINK=1)

file(GLOB boost_filesystem_sources ${HM_DEPS_DIR}/boost/src/filesystem/*.cpp)
add_library(boost_filesystem STATIC ${boost_filesystem_sources})
target_link_libraries(boost_filesystem PUBLIC boost_headers bcrypt)
target_compile_definitions(boost_filesystem PRIVATE
  BOOST_FILESYSTEM_SOURCE
  # GCC 12's libstdc++ has no usable std::atomic_ref for this code.
  BOOST_FILESYSTEM_NO_CXX20_ATOMIC_REF)
target_compile_options(boost_filesystem PRIVATE ${hm_quiet_flags})

add_library(boost_iostreams_bzip2 STATIC ${HM_DEPS_DIR}/boost/src/iostreams/bzip2.cpp)
target_link_libraries(boost_iostreams_bzip2 PUBLIC boost_headers bz2)
target_compile_definitions(boost_iostreams_bzip2 PRIVATE BOOST_IOSTREAMS_SOURCE)
target_compile_options(boost_iostreams_bzip2 PRIVATE ${hm_quiet_flags})

set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${HM_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main gmock gmock_main)
  target_compile_options(${t} PRIVATE ${hm_quiet_flags})
endforeach()
