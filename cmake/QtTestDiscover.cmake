# Run at build time on a Qt Test program: lists its test functions and data rows with
# -datatags and writes one ctest entry per row (a function without rows is one entry),
# so that ctest spreads a long window test over every core.
# Inputs: TEST_EXE, TEST_NAME, OUT_FILE, TIMEOUT.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${TEST_EXE} -datatags
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXE} -datatags failed (${result}):\n${errors}")
endif()

set(script "")
string(REPLACE "\n" ";" rows "${listing}")
foreach(row IN LISTS rows)
  # "Class function" or "Class function tag with spaces"
  if(NOT row MATCHES "^[^ ]+ ([^ ]+)( (.*))?$")
    continue()
  endif()
  set(function "${CMAKE_MATCH_1}")
  set(tag "${CMAKE_MATCH_3}")
  if(function MATCHES "^(initTestCase|cleanupTestCase|init|cleanup)$")
    continue()
  endif()
  if(tag STREQUAL "")
    set(selector "${function}")
  else()
    set(selector "${function}:${tag}")
  endif()
  # Brackets quote anything a tag may hold.
  string(APPEND script
    "add_test([==[${TEST_NAME}:${selector}]==] [==[${TEST_EXE}]==] [==[${selector}]==])\n"
    "set_tests_properties([==[${TEST_NAME}:${selector}]==] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT ${TIMEOUT})\n")
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${TEST_EXE} -datatags listed no test function")
endif()
file(WRITE "${OUT_FILE}" "${script}")
