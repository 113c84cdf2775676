# The engine DLL, the host kit and the Wine tests, for 32-bit Windows.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(STATIC_RUNTIME -static -static-libgcc -static-libstdc++)
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type -O2)

# A version resource for a binary, from the project's version.
function(version_info target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(VERSION_FILE_TYPE VFT_APP)
    set(VERSION_FILE ${target}.exe)
  else()
    set(VERSION_FILE_TYPE VFT_DLL)
    set(VERSION_FILE ${target}.dll)
  endif()
  set(VERSION_NAME ${target})
  set(VERSION_DESCRIPTION ${description})
  set(rc ${CMAKE_BINARY_DIR}/version/${target}_version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/tools/cmake/version_info.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

function(kit_dll name)
  cmake_parse_arguments(K "" "DEFINE" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${K_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} IMPORT_PREFIX "lib")
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ${K_DEFINE})
  target_link_options(${name} PRIVATE ${STATIC_RUNTIME})
  target_link_libraries(${name} PRIVATE ${K_LIBS})
endfunction()

# The archive library and the libraries under it (compression, the XML parser),
# static, built by tools/deps.sh outside the tree.
set(KIT_DEPS_PREFIX "" CACHE PATH "Prefix of the archive and compression libraries")
if(NOT EXISTS "${KIT_DEPS_PREFIX}/lib/libarchive.a")
  message(FATAL_ERROR "KIT_DEPS_PREFIX does not hold the archive library; run tools/bootstrap.sh")
endif()
set(KIT_ARCHIVE_LIBS
  ${KIT_DEPS_PREFIX}/lib/libarchive.a ${KIT_DEPS_PREFIX}/lib/libexpat.a ${KIT_DEPS_PREFIX}/lib/liblzma.a
  ${KIT_DEPS_PREFIX}/lib/libzstd.a
  ${KIT_DEPS_PREFIX}/lib/liblz4.a ${KIT_DEPS_PREFIX}/lib/libbz2.a ${KIT_DEPS_PREFIX}/lib/libdeflate.a
  ${KIT_DEPS_PREFIX}/lib/libz.a)
set(ZLIB_STATIC ${KIT_DEPS_PREFIX}/lib/libz.a)

# The kit's byte-level code (chunk layout, archive parsers), shared by the chunk
# library, the viewer and the tests.
add_library(kit_formats STATIC ${HOST_FORMAT_SOURCES})
target_include_directories(kit_formats PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(kit_formats SYSTEM PUBLIC ${KIT_DEPS_PREFIX}/include)
target_compile_definitions(kit_formats PUBLIC LIBARCHIVE_STATIC LZMA_API_STATIC)
# The archive parsers read through the archive library and decompress with
# zlib; whatever links them links those too.
target_link_libraries(kit_formats PUBLIC ${KIT_ARCHIVE_LIBS})

collect_sources(QTVCH_SOURCES host/chunks host/ole)
kit_dll(QTVCH DEFINE QTVCH_BUILD SOURCES ${QTVCH_SOURCES} LIBS kit_formats ${ZLIB_STATIC} ole32)
collect_sources(QTVLO_SOURCES host/strings)
kit_dll(QTVLO DEFINE QTVLO_BUILD SOURCES ${QTVLO_SOURCES})
collect_sources(QTVVW_SOURCES host/viewlib host/ole)
kit_dll(QTVVW DEFINE QTVVW_BUILD SOURCES ${QTVVW_SOURCES} LIBS ole32 uuid)
version_info(QTVCH "VOVAV host kit: chunk library with the archive filters")
version_info(QTVLO "VOVAV host kit: localised-string library")
version_info(QTVVW "VOVAV host kit: viewer library")

# The engine. DEProc is exported undecorated (--kill-at drops the @16).
file(GLOB ENGINE_RESOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.rc)
add_library(VOVAV SHARED ${ENGINE_SOURCES} ${ENGINE_RESOURCES})
set_target_properties(VOVAV PROPERTIES PREFIX "" OUTPUT_NAME VOVAV IMPORT_PREFIX "lib")
target_include_directories(VOVAV PRIVATE ${CMAKE_SOURCE_DIR})
# Its preferred address lies below the system's libraries: the one the linker
# derives from the name is taken by the C runtime that Wine loads first, and a
# library loaded elsewhere has every address in it fixed up at each load.
target_link_options(VOVAV PRIVATE ${STATIC_RUNTIME} -Wl,--kill-at -Wl,--image-base,0x5a000000)
target_link_libraries(VOVAV PRIVATE QTVCH QTVLO QTVVW user32 gdi32 comdlg32 shell32 ole32 kernel32)
version_info(VOVAV "VOVAV archive display engine")

# The viewer program.
collect_sources(VIEWER_SOURCES host/viewer)
if(VIEWER_SOURCES)
  file(GLOB VIEWER_RESOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/viewer/*.rc)
  add_executable(viewer WIN32 ${VIEWER_SOURCES} ${VIEWER_RESOURCES})
  target_include_directories(viewer PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_options(viewer PRIVATE ${STATIC_RUNTIME})
  target_link_libraries(viewer PRIVATE kit_formats QTVCH QTVLO QTVVW user32 gdi32 comdlg32 comctl32 ole32 shell32
    winspool)
  version_info(viewer "VOVAV Archive Viewer")
  # The About box shows the licence and the third-party notices from the top of the tree.
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/host/viewer/about.rc APPEND PROPERTY OBJECT_DEPENDS
    ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt)
  # The version for --version and the About box, the licence texts for About.
  target_compile_definitions(viewer PRIVATE VOVAV_VERSION_TEXT="${PROJECT_VERSION}"
    VOVAV_COPYRIGHT_TEXT="${VOVAV_COPYRIGHT}")
  # The engine is loaded at run time; building the viewer builds it too.
  add_dependencies(viewer VOVAV)
endif()

# The import libraries and module definitions a host links with: for each DLL a
# .def of its exports, a MinGW import library (libNAME.dll.a) and a
# Microsoft-style one (NAME.lib).
set(IMPORT_LIB_DIR ${CMAKE_BINARY_DIR}/import)
add_custom_command(OUTPUT ${IMPORT_LIB_DIR}/.complete
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/import_libs.sh ${CMAKE_BINARY_DIR}/bin ${IMPORT_LIB_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${IMPORT_LIB_DIR}/.complete
  DEPENDS VOVAV QTVCH QTVLO QTVVW ${CMAKE_SOURCE_DIR}/tools/import_libs.sh
  COMMENT "Import libraries and module definitions")
add_custom_target(import_libs ALL DEPENDS ${IMPORT_LIB_DIR}/.complete)

# A host written from include/vovav and the README alone: it sees no other
# header of the tree and links only the chunk library's import library.
add_executable(minimal_host ${CMAKE_SOURCE_DIR}/tests/host/minimal_host.cpp)
target_link_options(minimal_host PRIVATE ${STATIC_RUNTIME})
target_link_libraries(minimal_host PRIVATE QTVCH user32 kernel32)
add_dependencies(minimal_host VOVAV QTVLO QTVVW)

# Tests under Wine, with GoogleTest built for MinGW.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

collect_sources(WINE_TEST_SOURCES tests/wine)
add_executable(wine_tests ${WINE_TEST_SOURCES})
target_include_directories(wine_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(wine_tests PRIVATE -Wno-missing-field-initializers)
target_link_options(wine_tests PRIVATE ${STATIC_RUNTIME})
target_link_libraries(wine_tests PRIVATE gtest kit_formats QTVCH QTVLO user32 gdi32 comdlg32 ole32 shell32 version)
target_compile_definitions(wine_tests PRIVATE VOVAV_VERSION_TEXT="${PROJECT_VERSION}")
add_dependencies(wine_tests VOVAV QTVVW)

if(EXISTS ${CMAKE_SOURCE_DIR}/tests/bench/bench_list.cpp)
  add_executable(bench_list ${CMAKE_SOURCE_DIR}/tests/bench/bench_list.cpp ${CMAKE_SOURCE_DIR}/tests/wine/host_bed.cpp)
  target_include_directories(bench_list PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(bench_list PRIVATE -Wno-missing-field-initializers)
  target_link_options(bench_list PRIVATE ${STATIC_RUNTIME})
  target_link_libraries(bench_list PRIVATE kit_formats QTVCH QTVLO user32 gdi32 psapi)
  add_dependencies(bench_list VOVAV QTVVW)
  # The floor of a scripted list under this system: a bare program filling the
  # same sorted owner-drawn list box and writing its lines.
  add_executable(bench_list_floor WIN32 ${CMAKE_SOURCE_DIR}/tests/bench/bench_list_floor.cpp)
  target_link_options(bench_list_floor PRIVATE ${STATIC_RUNTIME})
  # The floor of Save All under this system: a bare program creating the files.
  add_executable(bench_create_files ${CMAKE_SOURCE_DIR}/tests/bench/bench_create_files.cpp)
  target_link_options(bench_create_files PRIVATE ${STATIC_RUNTIME})
  # What listing a tar.gz cannot do without: one decompression of the stream.
  add_executable(bench_gunzip ${CMAKE_SOURCE_DIR}/tests/bench/bench_gunzip.cpp)
  target_link_options(bench_gunzip PRIVATE ${STATIC_RUNTIME})
  target_link_libraries(bench_gunzip PRIVATE kit_formats)
endif()
