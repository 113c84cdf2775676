# The byte-level code built with the machine's compiler: unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and libFuzzer targets.
set(SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options(-Wall -Wextra -Wno-unused-parameter -g -O1)

set(CORE_SOURCES ${ENGINE_CORE_SOURCES} ${HOST_FORMAT_SOURCES} ${HOST_STRING_TABLE}
  ${CMAKE_SOURCE_DIR}/tests/support/native_host_libs.cpp)

add_library(core_asan STATIC ${CORE_SOURCES})
target_include_directories(core_asan PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(core_asan PUBLIC ${SANITIZE})
target_link_options(core_asan PUBLIC ${SANITIZE})

add_library(core_fuzz STATIC ${CORE_SOURCES})
target_include_directories(core_fuzz PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(core_fuzz PUBLIC ${SANITIZE} -fsanitize=fuzzer-no-link)
target_link_options(core_fuzz PUBLIC ${SANITIZE})
# The archive parsers of host/formats read through the archive library and
# decompress with zlib: the configuration the chunk library ships, built for
# this machine under AddressSanitizer by tools/deps.sh.
set(KIT_DEPS_PREFIX "" CACHE PATH "Prefix of the native build of the archive and compression libraries")
if(NOT EXISTS "${KIT_DEPS_PREFIX}/lib/libarchive.a")
  message(FATAL_ERROR "KIT_DEPS_PREFIX does not hold the archive library; run tools/bootstrap.sh")
endif()
set(KIT_ARCHIVE_LIBS)
foreach(lib archive expat md lzma zstd lz4 bz2 deflate z)
  list(APPEND KIT_ARCHIVE_LIBS ${KIT_DEPS_PREFIX}/lib/lib${lib}.a)
endforeach()
foreach(target core_asan core_fuzz)
  target_include_directories(${target} SYSTEM PUBLIC ${KIT_DEPS_PREFIX}/include)
  target_compile_definitions(${target} PUBLIC LIBARCHIVE_STATIC LZMA_API_STATIC)
  target_link_libraries(${target} PUBLIC ${KIT_ARCHIVE_LIBS})
endforeach()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

collect_sources(NATIVE_TEST_SOURCES tests/native)
add_executable(native_tests ${NATIVE_TEST_SOURCES})
target_link_libraries(native_tests PRIVATE core_asan gtest gtest_main)

file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
foreach(f ${FUZZ_SOURCES})
  get_filename_component(name ${f} NAME_WE)
  add_executable(${name} ${f})
  target_link_libraries(${name} PRIVATE core_fuzz)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endforeach()
