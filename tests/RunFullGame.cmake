# Writes the whole-game walkthrough from the level walkthroughs as they are now
# (tools/walkthroughs/make_full_game.py) and plays it headless from the boot
# scene in a fresh data directory, so stored progress carries from level to level.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)
execute_process(COMMAND ${PYTHON} ${GENERATOR} --out ${WORK}/full_game.vms RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} could not write the whole-game walkthrough (exit ${written})")
endif()
execute_process(
  COMMAND ${VELMORRA} --headless --data-dir ${WORK}/data --scene splash --script ${WORK}/full_game.vms
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the whole-game walkthrough ${WORK}/full_game.vms exited with ${result}")
endif()
