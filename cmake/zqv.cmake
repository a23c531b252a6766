# Helpers shared by every area.

# The build id and date come from version control when there is one.
find_package(Git QUIET)
set(ZQV_GIT_ID "unknown")
set(ZQV_GIT_DATE "unknown")
set(ZQV_GIT_STATUS "unknown")
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE ZQV_GIT_ID OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ci WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE ZQV_GIT_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} status --porcelain --untracked-files=no WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE _zqv_status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(_zqv_status STREQUAL "")
    set(ZQV_GIT_STATUS "clean")
  else()
    set(ZQV_GIT_STATUS "modified")
  endif()
endif()

# GCC 12 at -O3 warns that the std::string and std::vector copies it inlines
# may overlap or overflow, known false positives that -Werror would turn into
# a failed Release build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict -Wno-stringop-overflow)
endif()

# zqv_library(<area> [SOURCES ...] [DEPS ...] [PUBLIC_DEPS ...] [EXCLUDE_DIRS ...] [DIRS ...])
# One static library per area, target zqv_<area>, headers included as "<area>/file.h".
# Every .cpp of the area's folder (and its sub-folders) is compiled; SOURCES adds generated ones.
# EXCLUDE_DIRS names sub-folders that are libraries of their own; DIRS names
# the only sub-folders compiled (one layer of an area).
function(zqv_library area)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_DEPS;EXCLUDE_DIRS;DIRS" ${ARGN})
  set(target zqv_${area})
  if(ARG_DIRS)
    list(TRANSFORM ARG_DIRS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE _globs)
    list(TRANSFORM _globs APPEND /*.cpp)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${_globs})
  else()
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(_dir ${ARG_EXCLUDE_DIRS})
    list(FILTER _sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/")
  endforeach()
  add_library(${target} STATIC ${_sources} ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
  # The by-hand fuzz build uses clang, whose extra warnings are not errors.
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<NOT:$<BOOL:${ZQV_FUZZ}>>:-Werror>)
  if(ZQV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZQV_ALL_LIBS ${target})
endfunction()

# zqv_gl_test_batches(<sources variable> <target>)
# The GL tests (*_gl_test.cpp) must see GLEW before anything brings in gl.h,
# so they stay out of CMake's unity batches; they are joined in batches of
# their own instead, each opening with GLEW. The batch files include the
# tests by their path under tests/, so a clone in another folder makes the
# same batch (and hits the compiler cache).
function(zqv_gl_test_batches sources_var target)
  set(_all ${${sources_var}})
  set(_gl ${_all})
  list(FILTER _gl INCLUDE REGEX "_gl_test\\.cpp$")
  list(FILTER _all EXCLUDE REGEX "_gl_test\\.cpp$")
  list(LENGTH _gl _count)
  set(_index 0)
  set(_batch 0)
  set(_text "")
  foreach(_file ${_gl})
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/tests ${_file})
    string(APPEND _text "#include \"${_rel}\"\n")
    math(EXPR _index "${_index} + 1")
    math(EXPR _left "${_index} % 8")
    if(_left EQUAL 0 OR _index EQUAL _count)
      set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_gl_batch_${_batch}.cpp)
      file(CONFIGURE OUTPUT ${_out} CONTENT "// Generated: GL tests of ${target}, compiled together.\n#include <GL/glew.h>\n${_text}" @ONLY)
      # A test's fixture in an anonymous namespace is fine in a file of its own.
      set_source_files_properties(${_out} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON COMPILE_OPTIONS -Wno-subobject-linkage)
      list(APPEND _all ${_out})
      math(EXPR _batch "${_batch} + 1")
      set(_text "")
    endif()
  endforeach()
  set(${sources_var} ${_all} PARENT_SCOPE)
endfunction()

# zqv_test(<area> DEPS ... [OWN_PROCESS <Suite.Case> ...] [LABELS ...] [THREADED <file> ...] [FILES <file> ...])
# One GoogleTest executable per area from every .cpp of its folder (or only
# the FILES named, for an area whose tests are split into several binaries),
# registered with CTest whole, as one process running every case (but the
# OWN_PROCESS ones) in a shuffled order, twice: "WholeBinary.test_<area>",
# labels "whole" and the LABELS given. No case may lean on what another left
# behind. The OWN_PROCESS cases need a process with its own settings (an
# environment read once per process): they are left out here, and the area
# registers each once, in the form that runs.
# With ZQV_TEST_EACH_CASE the cases are also registered one by one, each in a
# process of its own (for "ctest -R <case>" while working on a test); the
# test command leaves it off, so each case runs twice, not three times. tools/run_tests.sh chooses the seed (GTEST_RANDOM_SEED) and
# prints it. Death tests run as a fresh copy of the executable
# ("threadsafe"), never as a fork of a process whose threads have started.
# RUNNER names a command that runs the executable (its listing, each case and
# the whole run), e.g. one that gives it a virtual screen of its own.
# THREADED names the files whose suites the ThreadSanitizer build runs (see
# tools/run_tests.sh): that build compiles only these of the area's tests
# (all of them with ZQV_TSAN_ALL_TESTS, as tools/sanitize_all.sh builds it).
# The test code itself is compiled without optimisation, which halves the
# tests' build; the libraries under test keep the build type's flags.
# COST orders the whole runs when CTest has no timings yet (a fresh build):
# the longest starts first (default 100, above the other tests' 0).
# OPTIMISED keeps them for the test code too, where the code checked is
# compiled into the test (the SIMD layer's headers) or the area is built
# again with other flags (the physics).
function(zqv_test area)
  cmake_parse_arguments(ARG "OPTIMISED" "COST" "SOURCES;DEPS;OWN_PROCESS;LABELS;RUNNER;THREADED;FILES" ${ARGN})
  set(target test_${area})
  if(ARG_FILES)
    list(TRANSFORM ARG_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE _sources)
  else()
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(ZQV_TSAN AND ARG_THREADED AND NOT ZQV_TSAN_ALL_TESTS)
    list(TRANSFORM ARG_THREADED PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE _sources)
  endif()
  if(ZQV_UNITY)
    zqv_gl_test_batches(_sources ${target})
  endif()
  add_executable(${target} ${_sources} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(NOT ARG_OPTIMISED)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
  endif()
  if(ZQV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  set(_filter "")
  set(_whole_filter "")
  if(ARG_OWN_PROCESS)
    list(JOIN ARG_OWN_PROCESS ":" _own)
    set(_filter TEST_FILTER "-${_own}")
    set(_whole_filter "--gtest_filter=-${_own}")
  endif()
  set(_labels "")
  if(ARG_LABELS)
    set(_labels LABELS "${ARG_LABELS}")
  endif()
  if(ARG_RUNNER)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_RUNNER}" TEST_LAUNCHER "${ARG_RUNNER}")
  endif()
  if(ZQV_TEST_EACH_CASE)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${_filter}
                         PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;LIBGL_ALWAYS_SOFTWARE=1" ${_labels})
  endif()
  add_test(NAME WholeBinary.${target}
           COMMAND ${ARG_RUNNER} $<TARGET_FILE:${target}> --gtest_shuffle --gtest_repeat=${ZQV_TEST_REPEAT} --gtest_death_test_style=threadsafe --gtest_brief=1
                   ${_whole_filter})
  if(NOT ARG_COST)
    set(ARG_COST 100)
  endif()
  set_tests_properties(WholeBinary.${target} PROPERTIES LABELS "whole;${ARG_LABELS}" TIMEOUT 1800 COST ${ARG_COST}
                       ENVIRONMENT "ALSOFT_DRIVERS=null;LIBGL_ALWAYS_SOFTWARE=1")
endfunction()
