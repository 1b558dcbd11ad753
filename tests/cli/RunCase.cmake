# Runs one golden case of morvantm-cli (see CMakeLists.txt). The case file sets:
#   ARGS    the command line after the program name
#   EXIT    the expected exit status (0 when not set)
#   STDERR  a regular expression standard error must match (not checked when not set)
#   INPUTS  files of the source tree to copy into the working folder as well
# The working folder must end up holding exactly the inputs and the expected files.
set(EXIT 0)
include(${CASE_DIR}/case.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
if(EXISTS ${CASE_DIR}/input)
  file(COPY ${CASE_DIR}/input/ DESTINATION ${WORK_DIR})
endif()
foreach(f IN LISTS INPUTS)
  file(COPY ${SOURCE_DIR}/${f} DESTINATION ${WORK_DIR})
endforeach()
file(GLOB before RELATIVE ${WORK_DIR} ${WORK_DIR}/* ${WORK_DIR}/.*)

execute_process(COMMAND ${CLI} ${ARGS}
                WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE rc
                OUTPUT_VARIABLE out
                ERROR_VARIABLE err)

set(failures "")
if(NOT rc STREQUAL EXIT)
  string(APPEND failures "exit status ${rc}, expected ${EXIT}\n")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
  string(APPEND failures "standard error does not match \"${STDERR}\"\n")
endif()

set(expected_stdout "")
if(EXISTS ${CASE_DIR}/expected/stdout)
  file(READ ${CASE_DIR}/expected/stdout expected_stdout)
endif()
if(NOT out STREQUAL expected_stdout)
  file(WRITE ${WORK_DIR}.stdout "${out}")
  string(APPEND failures "standard output differs from expected/stdout (got ${WORK_DIR}.stdout)\n")
endif()

set(wanted ${before})
if(EXISTS ${CASE_DIR}/expected)
  file(GLOB expected_files RELATIVE ${CASE_DIR}/expected ${CASE_DIR}/expected/*)
  list(REMOVE_ITEM expected_files stdout)
  foreach(f IN LISTS expected_files)
    list(APPEND wanted ${f})
    if(NOT EXISTS ${WORK_DIR}/${f})
      string(APPEND failures "${f} was not written\n")
      continue()
    endif()
    file(READ ${CASE_DIR}/expected/${f} want)
    file(READ ${WORK_DIR}/${f} got)
    if(NOT got STREQUAL want)
      string(APPEND failures "${f} differs from expected/${f}\n")
    endif()
  endforeach()
endif()
list(REMOVE_DUPLICATES wanted)
list(SORT wanted)
file(GLOB after RELATIVE ${WORK_DIR} ${WORK_DIR}/* ${WORK_DIR}/.*)
list(SORT after)
if(NOT "${after}" STREQUAL "${wanted}")
  string(APPEND failures "the working folder holds [${after}], expected [${wanted}]\n")
endif()

if(failures)
  message(FATAL_ERROR "morvantm-cli ${ARGS}\n${failures}standard error:\n${err}")
endif()
