# Shared helpers for the subsystem folders.

# tessaro_logic_library(name DIR dir [LIBS ...]): a library from every .cpp in a
# folder (not its tests/ or gui/ subfolders). Logic libraries never link wxWidgets.
function(tessaro_logic_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  # The writable-data check (scripts/check_writable.py) reads every one.
  set_property(GLOBAL APPEND PROPERTY TESSARO_LOGIC_LIBRARIES ${name})
endfunction()

# tessaro_tests(name [LIBS ...] [DIR folder] [LABELS ...] [SERIAL]): one GoogleTest program
# from every .cpp in the folder (default tests/), registered test by test with CTest;
# SERIAL runs each of its tests with no other test beside it (tests that load the machine).
# Under the sanitizers every test program runs with leak detection, except those
# labelled gui: the window toolkit keeps memory until the process ends.
function(tessaro_tests name)
  cmake_parse_arguments(ARG "SERIAL" "DIR" "LIBS;LABELS" ${ARGN})
  if(TESSARO_FUZZ)
    return()  # the fuzz build holds the fuzz targets only
  endif()
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  # The files of a test program are compiled together in batches (unity build),
  # so that the test framework's and the toolkit's headers are read once a batch:
  # names at file scope must be unique within the program (see docs/testing.md).
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${TESSARO_UNITY}
                        UNITY_BUILD_BATCH_SIZE ${TESSARO_UNITY_BATCH})
  if(TESSARO_UNITY)
    # A fixture in an anonymous namespace is fine inside one test file.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  # The tests' own code needs no more than -O1; the code under test keeps the
  # build type's optimisation. In the sanitizer build the tests' own code is
  # compiled at -O0: instrumented at -O1, a batch of test files took three
  # times as long to compile, for no test that runs noticeably quicker.
  if(TESSARO_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${name} PRIVATE -O1)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${ARG_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tessaro_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TESSARO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TESSARO_BIN_DIR="${TESSARO_BIN_DIR}")
  # Each test file also compiles on its own, for its syntax only, so that a
  # batch of the unity build can never hide a missing include or a name that
  # one file borrows from another.
  if(TESSARO_UNITY AND TESSARO_CHECK_ALONE)
    add_library(${name}_alone OBJECT ${srcs})
    set_target_properties(${name}_alone PROPERTIES UNITY_BUILD OFF
                          CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/syntax_only.sh)
    # The program's include folders and definitions, also those its folder adds
    # after this call, reach the check through the program's own properties.
    target_include_directories(${name}_alone PRIVATE
      $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name}_alone PRIVATE
      $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    target_link_libraries(${name}_alone PRIVATE ${ARG_LIBS} tessaro_testsupport GTest::gtest GTest::gmock)
  endif()
  set(props)
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if("gui" IN_LIST ARG_LABELS)
    list(APPEND props ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:malloc_context_size=8")
  else()
    # The outside judges the tests start keep their passing answers in the
    # normal build, whose tests run first; the sanitizer build's tests find
    # them there for the same input (diffraction/tests/oracle/answers.py).
    if(TESSARO_REPLAY)
      list(APPEND props ENVIRONMENT "TESSARO_JUDGE_ANSWERS_USE=${TESSARO_NORMAL_BUILD}/judge-answers")
    else()
      list(APPEND props ENVIRONMENT "TESSARO_JUDGE_ANSWERS_KEEP=${CMAKE_BINARY_DIR}/judge-answers")
    endif()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${props} DISCOVERY_TIMEOUT 60)
endfunction()

# tessaro_table(name SCRIPT script PROGRAM target [ARGS ...] [LABELS ...] [TIMEOUT s]):
# a table that runs a program of the tests over many files and judges what it
# prints and writes with outside judges (formats/tests/oracle/tableruns.py).
# The judges' answers do not depend on the build: the normal build judges and
# keeps a record of the program's runs in tables/<name> of its folder; the
# sanitizer build runs the program over the same arguments and compares what
# it prints and writes with the record of the normal build that
# TESSARO_NORMAL_BUILD names (left empty, it judges as the normal build does).
# The test has the same name in both builds; the replay is also labelled
# replay.
function(tessaro_table name)
  cmake_parse_arguments(ARG "" "SCRIPT;PROGRAM;TIMEOUT" "ARGS;LABELS" ${ARGN})
  if(TESSARO_FUZZ)
    return()
  endif()
  file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  set(labels ${ARG_LABELS})
  if(TESSARO_REPLAY)
    set(mode --replay ${TESSARO_NORMAL_BUILD}/${rel}/tables/${name})
    list(APPEND labels replay)
  else()
    set(mode --record ${CMAKE_CURRENT_BINARY_DIR}/tables/${name})
  endif()
  add_test(NAME ${name}
    COMMAND /usr/bin/python3 ${ARG_SCRIPT} $<TARGET_FILE:${ARG_PROGRAM}> ${ARG_ARGS} ${mode})
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
  # A table runs its program over every file of the net: on two cores, and
  # under the sanitizers, far beyond the five minutes the test command gives
  # a test.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 1800)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()
