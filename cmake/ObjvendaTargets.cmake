# One helper per kind of target, so that a folder's CMakeLists.txt stays a call or two:
#   objv_library      a library of ours          objv_module       a module file the shells load
#   objv_executable   a program                  objv_test         a GoogleTest program
#   objv_script_tests a folder's script sessions objv_benchmark    a benchmark or load driver
# Everything a helper links is named objv::NAME (or a package's own namespaced name). CMake
# resolves such names when it generates the build and stops with an error when one is no target,
# so a folder that is missing or misspelt fails the build instead of taking its tests away.

include(GoogleTest)

add_library(objv_warnings INTERFACE)
target_compile_options(objv_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(OBJV_SANITIZE)
  target_compile_options(objv_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined
                                                 -fno-sanitize=vptr)
  # SOCI exports no type information for its backends, which the vptr check needs.
  target_link_options(objv_warnings INTERFACE -fsanitize=address,undefined -fno-sanitize=vptr)
endif()
if(OBJV_FUZZ)
  target_compile_options(objv_warnings INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                 -fno-sanitize-recover=undefined -fno-sanitize=vptr
                                                 -fno-omit-frame-pointer)
  target_link_options(objv_warnings INTERFACE -fsanitize=address,undefined -fno-sanitize=vptr)
endif()
add_library(objv::warnings ALIAS objv_warnings)

# objv_fuzz(NAME SOURCES ... DEPS ... CORPUS dir DICT file)
# A libFuzzer program, and a CTest test (label "fuzz") that runs it for OBJV_FUZZ_SECONDS from
# the checked-in seed corpus; what it finds new goes to a corpus in the build tree, crashes to
# NAME-artifacts/ there. A crash found becomes a regression case by adding it to the seeds.
set(OBJV_FUZZ_SECONDS 40 CACHE STRING "How long each fuzz test runs")
function(objv_fuzz name)
  cmake_parse_arguments(A "" "CORPUS;DICT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} objv::warnings)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  set(artifacts ${CMAKE_CURRENT_BINARY_DIR}/${name}-artifacts/)
  file(MAKE_DIRECTORY ${work} ${artifacts})
  # 64 KiB reaches nesting far past the limit; the seeds hold 20,000 levels.
  add_test(NAME Fuzz.${name}
           COMMAND ${name} -max_total_time=${OBJV_FUZZ_SECONDS} -max_len=65536 -timeout=10
                   -rss_limit_mb=2048 -print_final_stats=1 -dict=${A_DICT}
                   -artifact_prefix=${artifacts} ${work} ${A_CORPUS})
  set_tests_properties(Fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()


# objv_library(NAME [SHARED|STATIC|OBJECT] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...]
#              [INCLUDE dir ...])
# Target objv_NAME with alias objv::NAME, shared unless told otherwise. Its public headers are
# the INCLUDE folders, or the folder's include/ when none is given. DEPS are public (a user of
# the library gets them too), PRIVATE_DEPS only build it. An OBJECT library is linked into each
# target that names it directly, whole (screen units inside a module file).
function(objv_library name)
  cmake_parse_arguments(A "SHARED;STATIC;OBJECT" "" "SOURCES;DEPS;PRIVATE_DEPS;INCLUDE" ${ARGN})
  set(kind SHARED)
  if(A_STATIC)
    set(kind STATIC)
  elseif(A_OBJECT)
    set(kind OBJECT)
  endif()
  add_library(objv_${name} ${kind} ${A_SOURCES})
  add_library(objv::${name} ALIAS objv_${name})
  if(NOT A_INCLUDE AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    set(A_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(objv_${name} PUBLIC ${A_INCLUDE})
  target_link_libraries(objv_${name} PUBLIC ${A_DEPS} PRIVATE objv::warnings ${A_PRIVATE_DEPS})
endfunction()

# objv_module(NAME SOURCES ... UNITS ... [DEPS ...])
# The module file NAME.so (no "lib" prefix, beside the shells), alias objv::NAME: its own
# SOURCES (the entry points) and its screen UNITS (objv_library OBJECT targets), all linked
# whole. The folder's include/ and the units' headers are public for tests that load it.
#   objv_module(PKG_VND06801 SOURCES src/Pkg_vnd06801.cpp UNITS objv::report)
function(objv_module name)
  cmake_parse_arguments(A "" "" "SOURCES;UNITS;DEPS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  add_library(objv::${name} ALIAS ${name})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_link_libraries(${name} PUBLIC ${A_UNITS} objv::host objv::toolkit ${A_DEPS}
                                PRIVATE objv::warnings)
endfunction()

# objv_executable(NAME SOURCES ... [DEPS ...] [MODULES ...])
# A program in the build's bin/ folder; MODULES are module files it loads (built along).
function(objv_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;MODULES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} objv::warnings)
  if(A_MODULES)
    add_dependencies(${name} ${A_MODULES})
  endif()
endfunction()

# objv_test(NAME SOURCES ... [DEPS ...] [LABEL label] [TIMEOUT seconds] [MODULES ...]
#           [ENVIRONMENT VAR=value] [NO_MAIN])
# A GoogleTest program, one CTest entry per test case, each with the LABEL, the TIMEOUT (300
# unless told) and the variable of ENVIRONMENT (one label and one variable: the discovered tests'
# properties lose the separators of a list). MODULES are module files the tests load (built
# along; OBJV_MODULE_DIR names their folder). NO_MAIN: the program brings its own main().
function(objv_test name)
  cmake_parse_arguments(A "NO_MAIN" "TIMEOUT;LABEL;ENVIRONMENT" "SOURCES;DEPS;MODULES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set(main GTest::gtest_main)
  if(A_NO_MAIN)
    set(main)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock ${main} objv::warnings)
  if(A_MODULES)
    add_dependencies(${name} ${A_MODULES})
    list(GET A_MODULES 0 first)
    target_compile_definitions(${name} PRIVATE OBJV_MODULE_DIR="$<TARGET_FILE_DIR:${first}>")
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # An empty property value would swallow the next property's name: pass only those given.
  set(properties TIMEOUT ${A_TIMEOUT})
  if(A_LABEL)
    list(APPEND properties LABELS ${A_LABEL})
  endif()
  if(A_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${A_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# objv_script_tests([DIR folder] [FILES NAME.ovs ...])
# Every script session NAME.ovs in DIR (this folder when neither DIR nor FILES is given), and each
# of FILES, becomes the CTest test script.NAME, labelled "scripts": objvenda-script runs it (its
# "# options:" lines say how) and must exit 0, and its transcript must equal NAME.expected beside
# it, trailing blanks aside. A session with "# server:" lines runs against an objvenda-server of
# its own (cmake/script_server_session.sh); one with a "# database: firebird" line runs on the test
# Firebird server, or is skipped without one (cmake/run_script_test.cmake). The transcript is kept
# in the build folder as NAME.actual for a look.
#   objv_script_tests()                      # the *.ovs of this folder
function(objv_script_tests)
  cmake_parse_arguments(A "" "DIR" "FILES" ${ARGN})
  if(NOT A_DIR AND NOT A_FILES)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(scripts ${A_FILES})
  if(A_DIR)
    file(GLOB found CONFIGURE_DEPENDS ${A_DIR}/*.ovs)
    list(APPEND scripts ${found})
  endif()
  foreach(script ${scripts})
    get_filename_component(script ${script} ABSOLUTE)
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME script.${name}
             COMMAND ${CMAKE_COMMAND}
                     -DSHELL=$<TARGET_FILE:objvenda-script>
                     -DSERVER=$<TARGET_FILE:objvenda-server>
                     -DSCRIPT=${script}
                     -DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/${name}.actual
                     -P ${PROJECT_SOURCE_DIR}/cmake/run_script_test.cmake)
    set_tests_properties(script.${name} PROPERTIES LABELS scripts TIMEOUT 120
                         SKIP_REGULAR_EXPRESSION "skipped: OBJV_TEST_FB is not set")
  endforeach()
endfunction()

# objv_benchmark(NAME SOURCES ... [DEPS ...] [NO_BENCHMARK_LIB])
# A Google Benchmark program, or with NO_BENCHMARK_LIB a load driver with a main of its own. (The
# bench/ folder joins the build with OBJV_WITH_BENCH.)
function(objv_benchmark name)
  cmake_parse_arguments(A "NO_BENCHMARK_LIB" "" "SOURCES;DEPS" ${ARGN})
  set(lib benchmark::benchmark)
  if(A_NO_BENCHMARK_LIB)
    set(lib)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} ${lib} objv::warnings)
endfunction()

# objv_embedded_files(OUT_VAR DIR folder NAMESPACE ns)
# Every file of DIR built into the program: a generated source defining `ns::static_files()`
# (see server/src/panel/static_files.hpp), remade whenever a file changes. Its path goes to
# OUT_VAR, to be listed among a target's SOURCES.
function(objv_embedded_files out_var)
  cmake_parse_arguments(A "" "DIR;NAMESPACE;HEADER" "" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${A_DIR}/*)
  list(SORT files)
  get_filename_component(stem ${A_DIR} NAME)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${stem}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DNAMESPACE=${A_NAMESPACE} -DHEADER=${A_HEADER}
            -DDIR=${A_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake
    COMMENT "Embedding the files of ${A_DIR}")
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
