# Runs one level walkthrough headless in a fresh data directory. The script's
# first line carries its arguments: "# args: --mode M --level K".
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(STRINGS ${SCRIPT} first_line LIMIT_COUNT 1)
set(extra_args)
if(first_line MATCHES "^# args: (.*)$")
  separate_arguments(extra_args UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()
execute_process(
  COMMAND ${VELMORRA} --headless --data-dir ${WORK} ${extra_args} --script ${SCRIPT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "walkthrough ${SCRIPT} exited with ${result}")
endif()
