# Records one scripted session with --record, replays the recording headless
# in a fresh data directory, and checks that the replay ends where the session
# did: the same settings store and the same log, line for line with the frame
# stamps (the recording's own end checks must hold in the replay too). Then
# records the replay and checks that it records the same script.
# Wall-clock measurements in the log ("built the mesh ... in 111 ms") are the
# one thing two runs cannot share; they are read as "in N ms".
#   cmake -DVELMORRA=exe -DSCRIPT=file.vms -DWORK=dir [-DFIXTURES=dir] -P RecordReplay.cmake
# The script's first line gives its start, "# args: ..." or "# scene: NAME";
# with FIXTURES, that folder is an asset root of both runs. Script lines that
# act on the game other than through input (time-scale, consent-answer,
# ad-close, ...) are recorded as they are.
#   ... -DPYTHON=python3 -DGENERATOR=make_full_game.py: the script is written by that generator first.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/played ${WORK}/replayed ${WORK}/again)
if(GENERATOR)
  execute_process(COMMAND ${PYTHON} ${GENERATOR} --out ${SCRIPT} RESULT_VARIABLE written)
  if(NOT written EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} could not write ${SCRIPT} (exit ${written})")
  endif()
endif()
file(STRINGS ${SCRIPT} first_line LIMIT_COUNT 1)
set(start_args)
if(first_line MATCHES "^# args: (.*)$")
  separate_arguments(start_args UNIX_COMMAND "${CMAKE_MATCH_1}")
elseif(first_line MATCHES "^# scene: ([A-Za-z_][A-Za-z0-9_]*)")
  set(start_args --scene ${CMAKE_MATCH_1})
endif()
# With FIXTURES, "# services: PATH" (inside the fixtures) is given to both runs too:
# a script never chooses files, so the replay's command line names it again.
set(root_args)
if(FIXTURES)
  set(root_args --asset-root ${FIXTURES})
  file(STRINGS ${SCRIPT} header_lines LIMIT_COUNT 5)
  foreach(line IN LISTS header_lines)
    if(line MATCHES "^# services: ([A-Za-z0-9_][A-Za-z0-9_/-]*\\.json)$")
      list(APPEND root_args --services-config ${FIXTURES}/${CMAKE_MATCH_1})
    endif()
  endforeach()
endif()

function(play name)
  execute_process(COMMAND ${VELMORRA} --headless ${root_args} --data-dir ${WORK}/${name} --print-settings --print-log
                          ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: velmorra exited with ${result}\n${err}")
  endif()
  string(REGEX REPLACE " in [0-9]+ ms" " in N ms" out "${out}")
  set(${name}_out "${out}" PARENT_SCOPE)
endfunction()

play(played ${start_args} --script ${SCRIPT} --record ${WORK}/session.vms)
file(READ ${WORK}/session.vms session)
file(READ ${WORK}/played/last-session.vms kept)
if(NOT session STREQUAL kept)
  message(FATAL_ERROR "the data directory's last-session.vms differs from the --record file")
endif()
if(NOT session MATCHES "^# args: [^\n]+\n# recorded-with: velmorra [^\n]+\n")
  message(FATAL_ERROR "the recording does not start with its args and version lines:\n${session}")
endif()
if(NOT session MATCHES "\nwait-frames [0-9]+\n# The session ended here: a replay must end the same.\nexpect-scene [A-Za-z_]")
  message(FATAL_ERROR "the recording does not end with the wait to the session's last frame and its checks")
endif()

# Nothing but the recording and a fresh data directory: it brings its own start.
play(replayed --script ${WORK}/session.vms --record ${WORK}/again.vms)
if(NOT played_out STREQUAL replayed_out)
  file(WRITE ${WORK}/played.txt "${played_out}")
  file(WRITE ${WORK}/replayed.txt "${replayed_out}")
  execute_process(COMMAND diff ${WORK}/played.txt ${WORK}/replayed.txt OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "the replay's store and log differ from the session's:\n${difference}")
endif()
file(READ ${WORK}/again.vms again)
if(NOT session STREQUAL again)
  message(FATAL_ERROR "recording the replay gave another script than the session's")
endif()
