# Shared build rules. Every folder under src/ is one static library; tests,
# benchmarks, fuzz targets and tools are declared with the helpers below so
# that flags and labels stay consistent across the tree.

add_library(orvex_options INTERFACE)
target_compile_options(orvex_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wno-unused-parameter>)

if(ORVEX_FUZZ)
  # Libraries get coverage instrumentation; only the fuzz executables link
  # the libFuzzer driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds every immediate subfolder that has a CMakeLists.txt, so that new
# libraries and test folders join the build without touching shared files.
macro(orvex_add_subdirectories)
  file(GLOB _orvex_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _orvex_children)
  foreach(_child IN LISTS _orvex_children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# orvex_library(<name> SOURCES ... [DEPS ...])
function(orvex_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC orvex_options ${A_DEPS})
endfunction()

# orvex_test(<name> LABELS ... SOURCES ... [DEPS ...])
function(orvex_test name)
  if(NOT ORVEX_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE orvex_options ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORVEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} PROPERTIES LABELS "${A_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

# orvex_bench(<name> SOURCES ... [DEPS ...])
function(orvex_bench name)
  if(NOT ORVEX_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE orvex_options ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# orvex_fuzz(<name> SOURCES ... [DEPS ...]); each target is listed in
# fuzz-targets.txt in the build folder so CI can run them all.
function(orvex_fuzz name)
  if(NOT ORVEX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_libraries(${name} PRIVATE orvex_options ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ORVEX_FUZZ_TARGETS ${name})
endfunction()

# orvex_tool(<name> SOURCES ... [DEPS ...])
function(orvex_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(${name} PRIVATE orvex_options ${A_DEPS})
endfunction()
