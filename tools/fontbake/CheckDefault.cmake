# Bakes the default font into the build folder and fails when it differs from the committed one.
execute_process(COMMAND ${BAKE} ${TTF} 32 ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fontbake failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not what the bake gives; run tools/fontbake/bake-default.sh")
endif()
