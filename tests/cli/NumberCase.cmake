# Numbers on the command line are decimal and finite: a table of refused values (bad usage, the
# option named), then options written with leading zeros, which must act as the plain decimal.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${SOURCE_DIR}/examples/MagData1.txt DESTINATION ${WORK_DIR})
set(failures "")

# Each entry: the option, its value and the command it is given to (with what else it needs).
set(refused
  "--r|nan|field --mag MagData1.txt --z 1"
  "--z|inf|field --mag MagData1.txt --r 1"
  "--r|1e999|field --mag MagData1.txt --z 1"
  "--r|0x10|field --mag MagData1.txt --z 1"
  "--zr2|1.7976931348623158079e308|fieldmap"
  "--rr1|-1e400|fieldmap"
  "--plot-scale|0x1p3|fieldmap"
  "--nzr|0x10|fieldmap"
  "--nrr|1e3|fieldmap"
  "--component|0x1|fieldmap"
  "--nlines|99999999999|lines"
  "--r|inf|flux --mag MagData1.txt --z 1"
  "--n|0x10|line --mag MagData1.txt --from 0,0 --to 0,1"
)
foreach(entry IN LISTS refused)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 option)
  list(GET parts 1 value)
  list(GET parts 2 command)
  separate_arguments(command)
  execute_process(COMMAND ${CLI} ${command} ${option} ${value}
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "^morvantm-cli: ${option}: expected a (finite|whole) number, found \"" OR
     NOT out STREQUAL "")
    string(APPEND failures "${option} ${value}: exit status ${rc}, standard error:\n${err}\n")
  endif()
endforeach()
file(GLOB left RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
if(NOT left STREQUAL "MagData1.txt")
  string(APPEND failures "refused commands left files: ${left}\n")
endif()

# Runs the command in a fresh folder WORK_DIR/<folder>; the outputs are there and in <folder>_out.
function(run folder)
  set(dir ${WORK_DIR}/${folder})
  file(MAKE_DIRECTORY ${dir})
  file(COPY ${SOURCE_DIR}/examples/MagData1.txt DESTINATION ${dir})
  execute_process(COMMAND ${CLI} ${ARGN} WORKING_DIRECTORY ${dir}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    set(failures "${failures}${ARGN}: exit status ${rc}\n${err}\n" PARENT_SCOPE)
  endif()
  set(${folder}_out "${out}${err}" PARENT_SCOPE)
endfunction()

run(zeros field --mag MagData1.txt --r 010 --z 08)
run(plain field --mag MagData1.txt --r 10 --z 8)
if(NOT zeros_out STREQUAL plain_out)
  string(APPEND failures "field --r 010 --z 08 printed\n${zeros_out}field --r 10 --z 8 printed\n${plain_out}")
endif()

run(fluxzeros flux --mag MagData1.txt --r 07 --z 01)
run(flux flux --mag MagData1.txt --r 7 --z 1)
if(NOT fluxzeros_out STREQUAL flux_out)
  string(APPEND failures "flux --r 07 --z 01 printed\n${fluxzeros_out}flux --r 7 --z 1 printed\n${flux_out}")
endif()

run(linezeros line --mag MagData1.txt --from 0,0 --to 0,1 --n 010)
run(line line --mag MagData1.txt --from 0,0 --to 0,1 --n 10)
if(NOT linezeros_out STREQUAL line_out)
  string(APPEND failures "line --n 010 printed\n${linezeros_out}line --n 10 printed\n${line_out}")
endif()

run(mapzeros fieldmap --nzr 08 --nrr 010 --zr2 02 --rr2 05 --component 01)
run(map fieldmap --nzr 8 --nrr 10 --zr2 2 --rr2 5 --component 1)
foreach(f Br.txt Bz.txt Bvect.txt)
  file(READ ${WORK_DIR}/mapzeros/${f} a)
  file(READ ${WORK_DIR}/map/${f} b)
  if(NOT a STREQUAL b)
    string(APPEND failures "fieldmap with leading zeros: ${f} differs\n")
  endif()
endforeach()

run(lines lines --nlines 010 --zr2 10 --rr2 10)
if(NOT lines_out MATCHES "; 10 lines traced")
  string(APPEND failures "lines --nlines 010: ${lines_out}\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
