# Runs one script session: objvenda-script SCRIPT must exit 0 and its transcript must equal
# NAME.expected beside NAME.ovs, trailing blanks aside (the script's "# options:" lines are read by
# objvenda-script itself). A session with "# server:" lines runs against an objvenda-server of its
# own started with those options (script_server_session.sh beside this file says how), instead of
# the in-process one. The transcript is kept in ACTUAL for a look, and for a new expected
# transcript once it has been read and found right.
#   cmake -DSHELL=objvenda-script -DSERVER=objvenda-server -DSCRIPT=NAME.ovs -DACTUAL=NAME.actual
#         -P run_script_test.cmake
#
# A script with a line "# database: firebird" runs on a new database of the Firebird server named by
# OBJV_TEST_FB (the test command starts one); without that variable it is skipped, and fails under
# CI. The database is left to the server's folder, which goes when the server stops.
file(STRINGS ${SCRIPT} own_server REGEX "^# server:")
file(STRINGS ${SCRIPT} database_lines REGEX "^# database: ")
set(database_option)
if(database_lines MATCHES "^# database: firebird")
  if("$ENV{OBJV_TEST_FB}" STREQUAL "")
    if("$ENV{CI}" STREQUAL "true")
      message(FATAL_ERROR "OBJV_TEST_FB is not set: no Firebird server for this script")
    endif()
    message("skipped: OBJV_TEST_FB is not set (no Firebird server)")
    return()
  endif()
  get_filename_component(name ${SCRIPT} NAME_WE)
  string(TIMESTAMP stamp "%Y%m%d%H%M%S")
  string(RANDOM LENGTH 8 ALPHABET abcdefghijklmnopqrstuvwxyz0123456789 suffix)
  set(database_option --db "$ENV{OBJV_TEST_FB}/script-${name}-${stamp}-${suffix}.fdb")
  if(own_server)
    message(FATAL_ERROR "${SCRIPT}: a session with a server of its own runs on SQLite")
  endif()
elseif(database_lines)
  message(FATAL_ERROR "${SCRIPT}: unknown database line ${database_lines} (firebird is known)")
endif()

if(own_server)
  set(command bash ${CMAKE_CURRENT_LIST_DIR}/script_server_session.sh ${SERVER} ${SHELL} ${SCRIPT})
else()
  set(command ${SHELL} ${database_option} ${SCRIPT})
endif()
execute_process(COMMAND ${command}
                OUTPUT_VARIABLE transcript
                ERROR_VARIABLE errors
                RESULT_VARIABLE status)
file(WRITE ${ACTUAL} "${transcript}")

# Only trailing blanks are forgiven, at line ends and at the end; and a batch number (32
# hexadecimal digits in quotes, random on every run) reads as "<lote>", so that a session that
# undoes a batch compares the same each time.
string(REPEAT "[0-9a-f]" 32 batch_digits)
function(normalise out text)
  string(REGEX REPLACE "[ \t\r]+\n" "\n" text "${text}")
  string(REGEX REPLACE "[ \t\r\n]+$" "" text "${text}")
  string(REGEX REPLACE "\"${batch_digits}\"" "\"<lote>\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REGEX REPLACE "\\.ovs$" ".expected" expected_file ${SCRIPT})
set(problems)
if(NOT EXISTS ${expected_file})
  list(APPEND problems "${expected_file} is missing: every script session has its expected transcript")
else()
  file(READ ${expected_file} expected)
  normalise(expected "${expected}")
  normalise(actual "${transcript}")
  if(NOT actual STREQUAL expected)
    execute_process(COMMAND diff -u ${expected_file} ${ACTUAL} OUTPUT_VARIABLE difference)
    list(APPEND problems "the transcript differs from ${expected_file}:\n${difference}")
  endif()
endif()
if(NOT status EQUAL 0)
  list(APPEND problems "objvenda-script exited with ${status}")
endif()
if(problems)
  message(FATAL_ERROR "${transcript}\n${errors}\n${problems}")
endif()
message("${transcript}")
