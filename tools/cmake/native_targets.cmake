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
# The archive parsers of host/formats read through the system's archive library
# and decompress with zlib.
target_link_libraries(core_asan PUBLIC archive z)
target_link_libraries(core_fuzz PUBLIC archive z)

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
