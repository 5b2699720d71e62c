# libFuzzer targets: tests/fuzz/<name>_fuzz.cpp each become one fuzzer, run by ctest for a
# bounded number of iterations with the seeds in tests/fuzz/<name>/ (when present).
# tools/fuzz runs them for a given time instead.
include(CTest)
set(FUZZ_RUNS 20000 CACHE STRING "iterations per fuzz target in a test run")

# The core is what is being fuzzed: it gets the coverage the fuzzer steers by and the sanitizers.
set(FUZZ_SANITIZERS address,undefined)
target_compile_options(zembrin_core PRIVATE -fsanitize=fuzzer-no-link,${FUZZ_SANITIZERS}
                       -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
foreach(src IN LISTS FUZZ_SOURCES)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE zembrin_core)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,${FUZZ_SANITIZERS}
                         -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,${FUZZ_SANITIZERS})
  zembrin_our_code(${name})
  string(REGEX REPLACE "_fuzz$" "" seeds ${name})
  set(seed_dir ${CMAKE_SOURCE_DIR}/tests/fuzz/${seeds})
  set(work_dir ${CMAKE_BINARY_DIR}/corpus/${name})
  file(MAKE_DIRECTORY ${work_dir})
  if(IS_DIRECTORY ${seed_dir})
    add_test(NAME fuzz.${name} COMMAND ${name} -runs=${FUZZ_RUNS} -seed=1 ${work_dir} ${seed_dir})
  else()
    add_test(NAME fuzz.${name} COMMAND ${name} -runs=${FUZZ_RUNS} -seed=1 ${work_dir})
  endif()
endforeach()
