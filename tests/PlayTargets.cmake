# scripts/play builds the game alone: every target it names, with everything
# those need (ninja's command list for them), compiles no test or benchmark
# source and links neither GoogleTest nor Google Benchmark, so a fresh clone
# reaches its first window without building the suite.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -P PlayTargets.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${SOURCE_DIR}/scripts/play --print-targets
                OUTPUT_VARIABLE targets RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scripts/play --print-targets exited with ${status}")
endif()
string(STRIP "${targets}" targets)
string(REPLACE "\n" ";" targets "${targets}")
if(NOT "velmorra" IN_LIST targets)
  message(FATAL_ERROR "scripts/play does not build the game (\"velmorra\"); it names: ${targets}")
endif()
foreach(target ${targets})
  execute_process(COMMAND ninja -C ${BUILD_DIR} -t commands ${target}
                  OUTPUT_VARIABLE commands RESULT_VARIABLE status ERROR_VARIABLE problem)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "no build target \"${target}\" in ${BUILD_DIR}: ${problem}")
  endif()
  string(REPLACE "\n" ";" lines "${commands}")
  list(LENGTH lines count)
  if(count LESS 10)
    message(FATAL_ERROR "\"${target}\" needs only ${count} commands: not the game")
  endif()
  foreach(line IN LISTS lines)
    if(line MATCHES "(^| )(-c|-o) ([^ ]*/)?(tests|bench)/" OR line MATCHES "libgtest|libgmock|libbenchmark|-lgtest|-lbenchmark")
      string(SUBSTRING "${line}" 0 300 shown)
      message(FATAL_ERROR "scripts/play's \"${target}\" builds something of the suite: ${shown}")
    endif()
  endforeach()
  message(STATUS "${target}: ${count} commands, none of the tests or benchmarks")
endforeach()
