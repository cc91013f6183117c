# Runs one harness script headless in a fresh data directory. The script's
# first line may name the scene: "# scene: NAME" (fixtures are searched first).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(STRINGS ${SCRIPT} first_line LIMIT_COUNT 1)
set(scene_args)
if(first_line MATCHES "^# scene: ([A-Za-z_][A-Za-z0-9_]*)")
  set(scene_args --scene ${CMAKE_MATCH_1})
endif()
execute_process(
  COMMAND ${VELMORRA} --headless --asset-root ${FIXTURES} --data-dir ${WORK} ${scene_args} --script ${SCRIPT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "script ${SCRIPT} exited with ${result}")
endif()
