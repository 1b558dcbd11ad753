# PROGRAM --version prints "NAME VERSION" and a line break, nothing else, and exits with 0, with
# no display to open (the desktop program must answer before it starts its GUI).
set(ENV{DISPLAY} "")
set(ENV{WAYLAND_DISPLAY} "")
set(ENV{QT_QPA_PLATFORM} "xcb")
execute_process(COMMAND ${PROGRAM} --version RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0" OR NOT out STREQUAL "${NAME} ${VERSION}\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --version: exit status ${rc}, standard output \"${out}\", "
                      "standard error \"${err}\"; expected \"${NAME} ${VERSION}\" and status 0")
endif()
