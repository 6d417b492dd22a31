# Runs every input of the folders in INPUTS (those that exist) once through FUZZER.
#   cmake -DFUZZER=path -DINPUTS=dir:dir:dir -P replay.cmake
string(REPLACE ":" ";" INPUTS "${INPUTS}")
set(folders)
foreach(folder IN LISTS INPUTS)
  if(IS_DIRECTORY ${folder})
    list(APPEND folders ${folder})
  endif()
endforeach()
if(NOT folders)
  message(FATAL_ERROR "no input folder of ${INPUTS} exists")
endif()
# -runs=0: read and run the corpus once, then stop without fuzzing.
execute_process(COMMAND ${FUZZER} -runs=0 ${folders} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}) on an input of ${folders}")
endif()
