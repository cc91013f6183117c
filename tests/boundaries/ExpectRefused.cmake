# Builds each probe target, which must fail, and checks each failed for the
# module boundary rather than for any other reason.
#   cmake -DBUILD_DIR=... -DPROBES="target=message;..." -P ExpectRefused.cmake
foreach(probe ${PROBES})
  string(REPLACE "=" ";" parts "${probe}")
  list(GET parts 0 target)
  list(GET parts 1 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(FATAL_ERROR "${target} compiled: the build did not refuse it")
  endif()
  string(FIND "${output}" "${expected}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${target} failed, but not with \"${expected}\":\n${output}")
  endif()
  message(STATUS "${target}: refused with \"${expected}\"")
endforeach()
