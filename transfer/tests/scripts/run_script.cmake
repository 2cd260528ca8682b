# Runs one script through objvenda-script on an empty database and compares its transcript with
# the expected one beside it. Fails when an expect failed (exit code) or the transcript differs.
#   cmake -DSHELL=objvenda-script -DSCRIPT=case.script -DEXPECTED=case.transcript -P run_script.cmake
execute_process(COMMAND ${SHELL} --empty ${SCRIPT}
                OUTPUT_VARIABLE transcript ERROR_VARIABLE errors RESULT_VARIABLE rc)
file(READ ${EXPECTED} expected)
if(NOT transcript STREQUAL expected)
  message(FATAL_ERROR "transcript of ${SCRIPT} differs from ${EXPECTED}:\n${transcript}\n${errors}")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objvenda-script exited with ${rc}:\n${transcript}\n${errors}")
endif()
