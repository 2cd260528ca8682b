# One helper per kind of target, so that a folder's CMakeLists.txt stays a call or two.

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

# objv_library(NAME [SHARED|STATIC] SOURCES ... DEPS ... [INCLUDE dir])
# Creates target objv_NAME with alias objv::NAME; the folder's include/ is public.
function(objv_library name)
  cmake_parse_arguments(A "SHARED;STATIC;MODULE" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(kind SHARED)
  if(A_STATIC)
    set(kind STATIC)
  endif()
  add_library(objv_${name} ${kind} ${A_SOURCES})
  add_library(objv::${name} ALIAS objv_${name})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(objv_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_link_libraries(objv_${name} PUBLIC ${A_DEPS} PRIVATE objv::warnings ${A_PRIVATE_DEPS})
endfunction()

# objv_test(NAME SOURCES ... DEPS ... [LABELS ...])
# A GoogleTest program registered with CTest, one CTest entry per test case.
function(objv_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
                                        objv::warnings)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "${A_LABELS}")
endfunction()

include(GoogleTest)
