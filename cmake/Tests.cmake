# Test executables. tests/core runs natively and (cross-built) under Wine; tests/win only under Wine.
# Any other folder under tests/ with a CMakeLists.txt of its own is added as it stands.

set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "googletest sources of the distribution")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

if(WIN32)
  set(ZEMBRIN_TEST_KIND wine)
  # Wine maps the Unix root to drive Z:.
  set(ZEMBRIN_TEST_DATA_PATH "Z:${CMAKE_SOURCE_DIR}/tests/data")
  set(ZEMBRIN_TEST_OUT_PATH "Z:${CMAKE_BINARY_DIR}/test-out")
  set(ZEMBRIN_TOOLS_DIR ${CMAKE_SOURCE_DIR}/tools)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
else()
  set(ZEMBRIN_TEST_KIND native)
  set(ZEMBRIN_TEST_DATA_PATH "${CMAKE_SOURCE_DIR}/tests/data")
  set(ZEMBRIN_TEST_OUT_PATH "${CMAKE_BINARY_DIR}/test-out")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-out)

# zembrin_test(<target> <sources...>): a GoogleTest executable of our own code, one ctest test per case.
function(zembrin_test target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE zembrin_core GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
      ZEMBRIN_TEST_DATA="${ZEMBRIN_TEST_DATA_PATH}" ZEMBRIN_TEST_OUT="${ZEMBRIN_TEST_OUT_PATH}")
  zembrin_our_code(${target})
  if(WIN32)
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       TEST_PREFIX "${ZEMBRIN_TEST_KIND}." PROPERTIES TIMEOUT 120)
endfunction()

file(GLOB CORE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/core/*.cpp)
if(CORE_TEST_SOURCES)
  zembrin_test(core_tests ${CORE_TEST_SOURCES})
endif()

if(WIN32)
  file(GLOB WIN_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win/*.cpp)
  if(WIN_TEST_SOURCES)
    zembrin_test(win_tests ${WIN_TEST_SOURCES} $<TARGET_OBJECTS:zembrin_resources>)
    target_link_libraries(win_tests PRIVATE zembrin_shell)
    target_include_directories(win_tests PRIVATE ${CMAKE_SOURCE_DIR}/resources)
  endif()
  # The program's size budget (kept in tools/check-program) and its import rule hold for the
  # optimized builds that are shipped.
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    add_test(NAME cross.program_size_and_imports
             COMMAND ${CMAKE_SOURCE_DIR}/tools/check-program $<TARGET_FILE:Zembrin>)
  endif()
else()
  # The core must not reach for Windows headers; natively they do not exist, and this check
  # also catches includes hidden behind #ifdef _WIN32.
  add_test(NAME native.core_has_no_windows_headers
           COMMAND ${CMAKE_SOURCE_DIR}/tools/check-core-headers ${CMAKE_SOURCE_DIR})
  # The check itself, on small trees with and without a native compiler.
  add_test(NAME native.core_header_check_refuses_windows_headers
           COMMAND ${CMAKE_SOURCE_DIR}/tests/tools/core_headers_test.sh ${CMAKE_SOURCE_DIR}/tools)
  # The committed images are what their sources draw.
  find_package(Python3 COMPONENTS Interpreter QUIET)
  if(Python3_Interpreter_FOUND)
    add_test(NAME native.images_match_their_sources
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/draw-images --check)
  endif()
  find_program(CLANG_FORMAT clang-format)
  if(CLANG_FORMAT)
    add_test(NAME native.source_format COMMAND ${CMAKE_SOURCE_DIR}/tools/check-format ${CMAKE_SOURCE_DIR})
  endif()
  if(ZEMBRIN_BENCH)
    find_package(benchmark QUIET)
    file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/bench/*.cpp)
    if(benchmark_FOUND AND BENCH_SOURCES)
      add_executable(core_bench ${BENCH_SOURCES})
      target_link_libraries(core_bench PRIVATE zembrin_core benchmark::benchmark_main)
      target_compile_definitions(core_bench PRIVATE ZEMBRIN_TEST_DATA="${ZEMBRIN_TEST_DATA_PATH}")
      zembrin_our_code(core_bench)
    endif()
  endif()
endif()

file(GLOB TEST_SUBDIRS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
# The simulated radio first: the end-to-end tests depend on its libraries' targets.
list(REMOVE_ITEM TEST_SUBDIRS ${CMAKE_SOURCE_DIR}/tests/simradio)
list(PREPEND TEST_SUBDIRS ${CMAKE_SOURCE_DIR}/tests/simradio)
foreach(dir IN LISTS TEST_SUBDIRS)
  if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endforeach()
