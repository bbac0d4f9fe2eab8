# End-to-end scenarios: every tests/e2e/*.sh or *.py is one CTest test (label e2e) driving the
# real Vantrel.exe of the build (the i686 release configuration in the test command) under
# Wine from outside. The fixtures they use are in tests/e2e/lib/.
# A scenario may raise its time limit with a line "# e2e-timeout: <seconds>".
# Scenarios run side by side (ctest -j): each has its own Wine prefix, update port and test host
# names (E2E_SIDE_BY_SIDE, see lib/lib.sh). One that needs something it cannot share says so
# with a line "# e2e-resource-lock: <name>" (CTest runs no two tests holding the same name at
# once) or "# e2e-run-serial: <why>" (it runs alone). A long scenario gives its usual length with
# "# e2e-cost: <seconds>" (CTest's COST) so that it starts first even in a build directory that
# has no timings of earlier runs yet (ctest -j starts the costliest tests first). One that runs
# several copies of the program at once (runs of itself side by side) says how many with
# "# e2e-processors: <n>" (CTest's PROCESSORS: it counts as n of the -j level).
# Exit code 77 means a capability is missing (skipped; with CI=true scenarios fail instead).
file(GLOB VANTREL_E2E_SCENARIOS CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/*.sh ${CMAKE_CURRENT_LIST_DIR}/*.py)
find_program(VANTREL_BASH bash REQUIRED)
find_program(VANTREL_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT VANTREL_PYTHON3)
  find_program(VANTREL_PYTHON3 python3 REQUIRED)
endif()

foreach(scenario ${VANTREL_E2E_SCENARIOS})
  get_filename_component(name ${scenario} NAME_WE)
  get_filename_component(ext ${scenario} EXT)
  if(ext STREQUAL ".py")
    set(runner ${VANTREL_PYTHON3})
  else()
    set(runner ${VANTREL_BASH})
  endif()
  set(timeout 300)
  file(STRINGS ${scenario} timeout_line REGEX "^# e2e-timeout: *[0-9]+" LIMIT_COUNT 1)
  if(timeout_line)
    string(REGEX REPLACE "^# e2e-timeout: *([0-9]+).*" "\\1" timeout "${timeout_line}")
  endif()
  file(STRINGS ${scenario} lock_lines REGEX "^# e2e-resource-lock: *[A-Za-z0-9_]+")
  set(locks "")
  foreach(line ${lock_lines})
    string(REGEX REPLACE "^# e2e-resource-lock: *([A-Za-z0-9_]+).*" "\\1" lock "${line}")
    list(APPEND locks ${lock})
  endforeach()
  file(STRINGS ${scenario} serial_line REGEX "^# e2e-run-serial:" LIMIT_COUNT 1)
  add_test(NAME e2e_${name} COMMAND ${runner} ${scenario})
  if(locks)
    set_tests_properties(e2e_${name} PROPERTIES RESOURCE_LOCK "${locks}")
  endif()
  file(STRINGS ${scenario} cost_line REGEX "^# e2e-cost: *[0-9]+" LIMIT_COUNT 1)
  if(cost_line)
    string(REGEX REPLACE "^# e2e-cost: *([0-9]+).*" "\\1" cost "${cost_line}")
    set_tests_properties(e2e_${name} PROPERTIES COST ${cost})
  endif()
  file(STRINGS ${scenario} processors_line REGEX "^# e2e-processors: *[0-9]+" LIMIT_COUNT 1)
  if(processors_line)
    string(REGEX REPLACE "^# e2e-processors: *([0-9]+).*" "\\1" processors "${processors_line}")
    set_tests_properties(e2e_${name} PROPERTIES PROCESSORS ${processors})
  endif()
  if(serial_line)
    set_tests_properties(e2e_${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  set_tests_properties(e2e_${name} PROPERTIES
    LABELS e2e
    TIMEOUT ${timeout}
    SKIP_RETURN_CODE 77
    ENVIRONMENT "VANTREL_BUILD_DIR=${CMAKE_BINARY_DIR};VANTREL_EXE=$<TARGET_FILE:Vantrel>;VANTREL_RECORDER=$<TARGET_FILE:vantrel_recorder>;VANTREL_SOURCE_DIR=${CMAKE_SOURCE_DIR};VANTREL_UPDATE_URL=${VANTREL_UPDATE_URL};E2E_ARTIFACTS=${CMAKE_BINARY_DIR}/e2e-artifacts;E2E_NAME=${name};E2E_TIMEOUT=${timeout};E2E_SIDE_BY_SIDE=1;PYTHONDONTWRITEBYTECODE=1;PYTHONPATH=${CMAKE_CURRENT_LIST_DIR}/lib")
endforeach()
