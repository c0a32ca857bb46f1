# A release build carries none of the test-only switches (--automation,
# KESTRANE_PRINT_TO_FILE, KESTRANE_STARTUP_PROBE), and a release build cannot
# be configured with them. Its start-up does keep the process's memory out of
# core dumps (main() calls keep_memory_private).
#
# Configures the release preset in WORK_DIR, compiles the sources that hold the
# switches exactly as that build would, and looks for each switch's text in the
# objects. The same look over this tree's own objects must find them when this
# build carries the switches, which shows the look can find what it looks for.
# The release-bench preset carries the start-up probe alone.
#
#   cmake -DSOURCE_DIR=… -DBINARY_DIR=… -DWORK_DIR=… -DTHIS_BUILD_HAS_HOOKS=0|1 -P release_hooks.cmake
cmake_minimum_required(VERSION 3.25)

set(sources src/main.cpp src/platform/gtk/gtk_app.cpp src/platform/gtk/services.cpp)
# What each switch leaves in an object that carries it: its name as the
# program reads it, and the WebKit call that lets WebDriver in.
set(markers "--automation" "KESTRANE_PRINT_TO_FILE" "KESTRANE_STARTUP_PROBE"
  "webkit_web_context_set_automation_allowed")
# What the release build's main() must call, by its (mangled) name.
set(release_calls "keep_memory_private")

set(failures "")
macro(fail text)
  list(APPEND failures "${text}")
endmacro()

function(configure preset dir result_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} --preset ${preset} -B ${dir} ${ARGN}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_var} "${rc}" PARENT_SCOPE)
  set(configure_output "${out}${err}" PARENT_SCOPE)
endfunction()

# The compile command of `source` in the tree `dir`, as a list.
function(compile_command dir source out_var)
  file(READ "${dir}/compile_commands.json" db)
  string(JSON count LENGTH "${db}")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON file GET "${db}" ${i} file)
    if(file STREQUAL "${SOURCE_DIR}/${source}")
      string(JSON command GET "${db}" ${i} command)
      separate_arguments(args UNIX_COMMAND "${command}")
      set(${out_var} "${args}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${source} is not compiled in ${dir}")
endfunction()

function(markers_in object out_var)
  set(found "")
  foreach(marker IN LISTS markers)
    file(STRINGS "${object}" hits REGEX "${marker}")
    if(hits)
      list(APPEND found "${marker}")
    endif()
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# --- the release build ------------------------------------------------------
configure(release "${WORK_DIR}/release" rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the release preset does not configure:\n${configure_output}")
endif()
set(release_found "")
foreach(source IN LISTS sources)
  compile_command("${WORK_DIR}/release" "${source}" args)
  get_filename_component(name "${source}" NAME)
  set(object "${WORK_DIR}/objects/${name}.o")
  # The command as the release build runs it, writing to our own object and
  # without its dependency file.
  set(command "")
  set(skip 0)
  foreach(arg IN LISTS args)
    if(skip)
      set(skip 0)
    elseif(arg STREQUAL "-o")
      list(APPEND command -o "${object}")
      set(skip 1)
    elseif(arg STREQUAL "-MT" OR arg STREQUAL "-MF")
      set(skip 1)
    elseif(NOT arg STREQUAL "-MD")
      list(APPEND command "${arg}")
    endif()
  endforeach()
  file(MAKE_DIRECTORY "${WORK_DIR}/objects")
  file(REMOVE "${object}")
  execute_process(COMMAND ${command} WORKING_DIRECTORY "${WORK_DIR}/release" RESULT_VARIABLE crc ERROR_VARIABLE cerr)
  if(NOT crc EQUAL 0)
    message(FATAL_ERROR "${source} does not compile as in a release build:\n${cerr}")
  endif()
  markers_in("${object}" found)
  if(found)
    fail("the release build of ${source} carries: ${found}")
  endif()
  if(source STREQUAL "src/main.cpp")
    foreach(call IN LISTS release_calls)
      file(STRINGS "${object}" hits REGEX "${call}")
      if(NOT hits)
        fail("the release build's main() does not call ${call}")
      endif()
    endforeach()
  endif()
endforeach()

# --- the look finds them where they are ----------------------------------------
if(THIS_BUILD_HAS_HOOKS)
  set(own_found "")
  foreach(object CMakeFiles/kestrane.dir/src/main.cpp.o CMakeFiles/kestrane_gtk.dir/src/platform/gtk/gtk_app.cpp.o
                 CMakeFiles/kestrane_gtk.dir/src/platform/gtk/services.cpp.o)
    if(NOT EXISTS "${BINARY_DIR}/${object}")
      message(FATAL_ERROR "build the program first: no ${BINARY_DIR}/${object}")
    endif()
    markers_in("${BINARY_DIR}/${object}" found)
    list(APPEND own_found ${found})
  endforeach()
  foreach(marker IN LISTS markers)
    if(NOT marker IN_LIST own_found)
      fail("this test build's objects do not show `${marker}`, so its absence above proves nothing")
    endif()
  endforeach()
endif()

# --- the benchmark build carries the probe alone -----------------------------------
configure(release-bench "${WORK_DIR}/release-bench" rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the release-bench preset does not configure:\n${configure_output}")
endif()
compile_command("${WORK_DIR}/release-bench" src/platform/gtk/gtk_app.cpp args)
if(NOT "-DKESTRANE_TEST_HOOKS=0" IN_LIST args OR NOT "-DKESTRANE_BENCH_PROBE=1" IN_LIST args)
  fail("the release-bench build should carry the start-up probe alone; it compiles with: ${args}")
endif()

# --- a release build refuses them --------------------------------------------------
configure(release "${WORK_DIR}/refused" rc -DKESTRANE_TEST_HOOKS=ON)
if(rc EQUAL 0 OR NOT configure_output MATCHES "never carries the test-only switches")
  fail("a release build configured with KESTRANE_TEST_HOOKS=ON was not refused:\n${configure_output}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}/refused")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "the release build carries no test-only switch and keeps its memory out of core dumps")
