# Runs one harness script headless in a fresh data directory. The script's
# first line may name the scene: "# scene: NAME" (fixtures are searched first).
# A later header line may pick the services configuration:
# "# services: PATH.json", a path inside the fixtures folder made of plain
# names (no "..", no absolute path), passed on as --services-config.
# "# root: NAME" searches the fixtures folder NAME (a plain name) first, for
# fixture levels that stand in for the shipped level trees, and
# "# level: MODE LEVEL" starts that level of the gameplay scene.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(STRINGS ${SCRIPT} first_line LIMIT_COUNT 1)
set(scene_args)
if(first_line MATCHES "^# scene: ([A-Za-z_][A-Za-z0-9_]*)")
  set(scene_args --scene ${CMAKE_MATCH_1})
endif()
file(STRINGS ${SCRIPT} header_lines LIMIT_COUNT 5)
set(services_args)
set(root_args)
set(level_args)
foreach(line IN LISTS header_lines)
  if(line MATCHES "^# root: ([A-Za-z0-9_-]+)$")
    set(root_args --asset-root ${FIXTURES}/${CMAKE_MATCH_1})
  elseif(line MATCHES "^# root:")
    message(FATAL_ERROR "script ${SCRIPT}: \"${line}\" must name a folder of the fixtures folder")
  endif()
  if(line MATCHES "^# level: ([01]) ([0-9]+)$")
    set(level_args --mode ${CMAKE_MATCH_1} --level ${CMAKE_MATCH_2})
  endif()
  if(line MATCHES "^# services: ([A-Za-z0-9_][A-Za-z0-9_-]*(/[A-Za-z0-9_][A-Za-z0-9_-]*)*\\.json)$")
    set(services_args --services-config ${FIXTURES}/${CMAKE_MATCH_1})
  elseif(line MATCHES "^# services:")
    message(FATAL_ERROR "script ${SCRIPT}: \"${line}\" must name a .json file inside the fixtures folder")
  endif()
endforeach()
execute_process(
  COMMAND ${VELMORRA} --headless ${root_args} --asset-root ${FIXTURES} --data-dir ${WORK} ${scene_args} ${level_args}
          ${services_args}
          --script ${SCRIPT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "script ${SCRIPT} exited with ${result}")
endif()
