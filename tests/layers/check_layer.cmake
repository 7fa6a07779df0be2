# check_layer.cmake - compiles the probes of one layer rule (see
# CMakeLists.txt): the headers the layer may include must compile together;
# each header it must not see, added after them, must stop the compiler
# with "not found" for that header.
include(${RULE})
file(MAKE_DIRECTORY ${WORK})
set(flags ${STD} -fsyntax-only)
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()

set(prelude "")
foreach(h ${MAY})
  string(APPEND prelude "#include \"${h}\"\n")
endforeach()

# Compiles text as ${WORK}/${stem}.cpp; sets rc and out in the caller.
macro(probe stem text)
  file(WRITE ${WORK}/${stem}.cpp "${text}")
  execute_process(COMMAND ${COMPILER} ${flags} ${WORK}/${stem}.cpp
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
endmacro()

set(failures "")
probe(may "${prelude}")
if(NOT rc EQUAL 0)
  string(APPEND failures "what the layer may include does not compile:\n${out}\n")
endif()

foreach(h ${MUST_NOT})
  string(MAKE_C_IDENTIFIER "${h}" stem)
  probe(${stem} "${prelude}#include \"${h}\"\n")
  string(REPLACE "." "\\." pattern "${h}")
  if(rc EQUAL 0)
    string(APPEND failures "\"${h}\" compiles, though the layer must not see it\n")
  elseif(NOT out MATCHES "${pattern}('? file not found|: No such file or directory)")
    string(APPEND failures "\"${h}\" fails for another reason:\n${out}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
