# Runs one script session: objvenda-script SCRIPT must exit 0 and its transcript must equal
# NAME.expected beside NAME.ovs, trailing blanks aside (the script's "# options:" lines are read by
# objvenda-script itself). A session with "# server:" lines runs against an objvenda-server of its
# own started with those options (script_server_session.sh beside this file says how), instead of
# the in-process one. The transcript is kept in ACTUAL for a look, and for a new expected
# transcript once it has been read and found right.
#   cmake -DSHELL=objvenda-script -DSERVER=objvenda-server -DSCRIPT=NAME.ovs -DACTUAL=NAME.actual
#         -P run_script_test.cmake
file(STRINGS ${SCRIPT} own_server REGEX "^# server:")
if(own_server)
  set(command bash ${CMAKE_CURRENT_LIST_DIR}/script_server_session.sh ${SERVER} ${SHELL} ${SCRIPT})
else()
  set(command ${SHELL} ${SCRIPT})
endif()
execute_process(COMMAND ${command}
                OUTPUT_VARIABLE transcript
                ERROR_VARIABLE errors
                RESULT_VARIABLE status)
file(WRITE ${ACTUAL} "${transcript}")

# Only trailing blanks are forgiven, at line ends and at the end.
function(normalise out text)
  string(REGEX REPLACE "[ \t\r]+\n" "\n" text "${text}")
  string(REGEX REPLACE "[ \t\r\n]+$" "" text "${text}")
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
