# check_program.cmake - the shipped program holds the program and the layer
# on the real display, and nothing of the tests: no hook of testing.h, no
# headless display.
execute_process(COMMAND nm -C --defined-only ${PROGRAM}
                RESULT_VARIABLE rc OUTPUT_VARIABLE symbols ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PROGRAM}: ${err}")
endif()
foreach(wanted "WinMain" "win16::backend::make_x11_backend")
  string(FIND "${symbols}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} has no ${wanted}: not the program?")
  endif()
endforeach()
string(REGEX MATCHALL "[^\n]*(win16::testing::|Headless|make_headless_backend)[^\n]*" found
       "${symbols}")
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "the program holds test-only code:\n${found}")
endif()
