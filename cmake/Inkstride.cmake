# Shared compile settings and helpers for the subsystem libraries, tests and benchmarks.

add_library(inkstride_options INTERFACE)
target_include_directories(inkstride_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(inkstride_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(DEFINED ENV{CI})
  target_compile_options(inkstride_options INTERFACE -Werror)
endif()
if(INKSTRIDE_SANITIZE)
  target_compile_options(inkstride_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(inkstride_options INTERFACE -fsanitize=address,undefined)
endif()

# Folders named in INKSTRIDE_SKIP (a ;-list of paths relative to the source root) are left out,
# for working on one subsystem while another is half-written.
set(INKSTRIDE_SKIP "" CACHE STRING "Source folders to leave out of the build")

function(inkstride_add_dir dir)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  if(NOT rel IN_LIST INKSTRIDE_SKIP AND EXISTS ${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Adds every <layer>/<subsystem>/CMakeLists.txt.
function(inkstride_add_subsystems layer)
  file(GLOB children RELATIVE ${PROJECT_SOURCE_DIR}/${layer} ${PROJECT_SOURCE_DIR}/${layer}/*)
  list(SORT children)
  foreach(child ${children})
    inkstride_add_dir(${PROJECT_SOURCE_DIR}/${layer}/${child})
  endforeach()
endfunction()

# inkstride_library(<target> DEPS <targets...>): a static library of every .cpp in the folder.
function(inkstride_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC inkstride_options ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE inkstride_options ${ARG_DEPS})
  endif()
endfunction()

# inkstride_test(<name> DEPS <targets...>): one GoogleTest program of every .cpp in the folder.
function(inkstride_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} testsupport_main GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "INKSTRIDE_SOURCE_DIR=${PROJECT_SOURCE_DIR};INKSTRIDE_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
