# eterofon_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# A Qt Test executable registered with CTest. Tests labelled "desktop" need
# the test desktop's environment (DISPLAY, PULSE_SERVER, the session bus),
# which scripts/test.sh exports before it runs ctest.
function(eterofon_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE eterofon_options Qt6::Test ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "ETEROFON_SOURCE_DIR=${CMAKE_SOURCE_DIR};ETEROFON_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
