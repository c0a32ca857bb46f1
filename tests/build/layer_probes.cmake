# The compiler holds the layer order: each probe is one source built as part
# of a layer's library that includes a header the layer may not see, and each
# must fail to compile because the header is not there for it. A probe that
# compiles, or fails for another reason, fails this test.
#
#   cmake -DBINARY_DIR=… -DPROBES="target=header;…" -P layer_probes.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")
foreach(probe IN LISTS PROBES)
  string(REPLACE "=" ";" parts "${probe}")
  list(GET parts 0 target)
  list(GET parts 1 header)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${target}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "." "\\." pattern "${header}")
  if(rc EQUAL 0)
    list(APPEND failures "${target} compiled: its layer sees ${header}")
  # GCC and clang each say it their own way.
  elseif(NOT "${out}${err}" MATCHES "(${pattern}: No such file or directory|'${pattern}' file not found)")
    list(APPEND failures "${target} failed for another reason than a missing ${header}:\n${out}${err}")
  else()
    message(STATUS "${target}: ${header} is out of sight")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
