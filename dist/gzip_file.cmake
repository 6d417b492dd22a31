# cmake -DGZIP=gzip -DIN=FILE -DOUT=FILE.gz -P gzip_file.cmake
# Compresses with gzip -9n: the best compression, which lintian asks of changelogs and manual
# pages, and neither the input's name nor its time in the header, so two builds give equal bytes.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${GZIP}" -9n --stdout "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "gzip -9n ${IN} failed (${rc})")
endif()
