# morvantm-cli view: pictures of the asked size in each format, made with no display, that show
# a map (not a blank page); refusals that write nothing.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${SOURCE_DIR}/examples/MagData1.txt ${SOURCE_DIR}/bench/data/BenchMagnet.txt DESTINATION ${WORK_DIR})
file(WRITE ${WORK_DIR}/Broken.txt "2\n-5 5 0 3 40 1 -9550\n-5 5 5 ten 40 1 9550\n")

set(failures "")
# Runs the command; expects exit status `want` and, when given, standard error matching `pattern`.
function(run want pattern)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=xcb --unset=DISPLAY --unset=WAYLAND_DISPLAY
                          ${CLI} ${ARGN}
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL want)
    set(failures "${failures}morvantm-cli ${ARGN}: exit status ${rc}, not ${want}\n${err}\n" PARENT_SCOPE)
  elseif(pattern AND NOT err MATCHES "${pattern}")
    set(failures "${failures}morvantm-cli ${ARGN}: standard error does not match ${pattern}:\n${err}\n" PARENT_SCOPE)
  endif()
endfunction()

function(hex32 value out)
  math(EXPR v "${value}" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "" v ${v})
  string(LENGTH ${v} n)
  math(EXPR pad "8 - ${n}")
  string(REPEAT "0" ${pad} zeros)
  set(${out} "${zeros}${v}" PARENT_SCOPE)
endfunction()

# A PNG whose header gives WIDTH x HEIGHT and that holds a picture: a colour map does not
# compress to a few kilobytes the way a blank or nearly blank page does.
function(expect_png name width height)
  file(READ ${WORK_DIR}/${name} head LIMIT 24 HEX)
  hex32(${width} w)
  hex32(${height} h)
  file(SIZE ${WORK_DIR}/${name} bytes)
  if(NOT head STREQUAL "89504e470d0a1a0a0000000d49484452${w}${h}")
    set(failures "${failures}${name} is not a ${width}x${height} PNG (header ${head})\n" PARENT_SCOPE)
  elseif(bytes LESS 30000)
    set(failures "${failures}${name} is nearly blank (${bytes} bytes)\n" PARENT_SCOPE)
  endif()
endfunction()

function(expect_svg name width height)
  file(READ ${WORK_DIR}/${name} text)
  if(NOT text MATCHES "<svg width=\"${width}\" height=\"${height}\"" OR NOT text MATCHES "</svg>" OR NOT text MATCHES "<image")
    set(failures "${failures}${name} is not a ${width}x${height} SVG document with the map\n" PARENT_SCOPE)
  endif()
endfunction()

function(expect_pdf name width height)
  file(READ ${WORK_DIR}/${name} head LIMIT 5)
  file(STRINGS ${WORK_DIR}/${name} boxes REGEX "/MediaBox")
  if(NOT head MATCHES "^%PDF-" OR NOT boxes MATCHES "/MediaBox \\[0 0 ${width}(\\.0+)? ${height}(\\.0+)?\\]")
    set(failures "${failures}${name} is not a ${width}x${height} PDF document\n" PARENT_SCOPE)
  endif()
endfunction()

run(0 "" view --mag MagData1.txt --image map.png)
run(0 "" view --mag BenchMagnet.txt --quantity Bz --rr1 -8 --solver slices --size 640x480 --image bench.PNG)
run(0 "" view --mag MagData1.txt --quantity Br --zr1 -2 --zr2 8 --rr2 15 --size 500x400 --image map.svg)
run(0 "" view --mag MagData1.txt --log --size 300x700 --image map.pdf)
run(0 "" view --mag MagData1.txt --b-unit T --size 500x400 --image tesla.svg)
if(NOT failures)
  expect_png(map.png 800 600)
  expect_png(bench.PNG 640 480)
  expect_svg(map.svg 500 400)
  expect_pdf(map.pdf 300 700)
  expect_svg(tesla.svg 500 400)
  # The colour scale names the quantity and the unit; gauss unless --b-unit says otherwise.
  file(READ ${WORK_DIR}/map.svg gauss)
  file(READ ${WORK_DIR}/tesla.svg tesla)
  if(NOT gauss MATCHES ">Br \\(G\\)<" OR NOT tesla MATCHES ">\\|B\\| \\(T\\)<")
    set(failures "${failures}the colour scales are not labelled Br (G) and |B| (T)\n")
  endif()
endif()

# The map's values: one row per pixel of the map, the same with a picture as without.
run(0 "" view --mag MagData1.txt --size 200x150 --flux-lines 0 --data alone.csv)
run(0 "" view --mag MagData1.txt --size 200x150 --image both.png --data both.csv)
if(NOT failures)
  file(STRINGS ${WORK_DIR}/alone.csv alone)
  file(READ ${WORK_DIR}/alone.csv aloneText)
  file(READ ${WORK_DIR}/both.csv bothText)
  list(LENGTH alone rows)
  list(GET alone 0 header)
  # The map's area at this size is 37 by 92 pixels (the example is taller than wide).
  if(NOT header STREQUAL "r,z,Br,Bz,B" OR NOT rows EQUAL 3405 OR NOT aloneText STREQUAL bothText)
    set(failures "${failures}view --data: header ${header}, ${rows} lines, the same with a picture: ")
    if(aloneText STREQUAL bothText)
      set(failures "${failures}yes\n")
    else()
      set(failures "${failures}no\n")
    endif()
  endif()
endif()
# The quantities derived from the field: a map of each.
foreach(q H margin gradB BgradB)
  run(0 "" view --mag MagData1.txt --quantity ${q} --flux-lines 0 --size 400x300 --image ${q}.png)
endforeach()
foreach(q H gradB BgradB)
  expect_png(${q}.png 400 300)
endforeach()

run(1 "^morvantm-cli: view: nothing to write: give --image, --data or both" view --mag MagData1.txt)

run(1 "^morvantm-cli: Broken.txt:3: coil 2, Rmax: " view --mag Broken.txt --image broken.png)
run(1 "^morvantm-cli: view: the region is empty: it needs --zr1 < --zr2, found --zr1 5 and --zr2 5\n$"
    view --mag MagData1.txt --zr1 5 --zr2 5 --image empty.png)
# A bound left out is the fitted one, said so.
run(1 "^morvantm-cli: view: the region is empty: it needs --rr1 < --rr2, found --rr1 0 \\(the default: the magnet with a margin\\) and --rr2 -5\n$"
    view --mag MagData1.txt --rr2 -5 --image empty.png)
run(1 "^morvantm-cli: --zr2: 1e\\+30 is out of range" view --mag MagData1.txt --zr2 1e30 --image far.png)
run(2 "--image: the name must end in .png, .svg or .pdf" view --mag MagData1.txt --image map.bmp)
run(2 "--size" view --mag MagData1.txt --size 0x10 --image zero.png)
run(1 "^morvantm-cli: view: --size: a picture of 2049x2048 = 4196352 pixels: the field view computes a value at every pixel, at most 4194304 \\(2048x2048\\)\n$"
    view --mag MagData1.txt --size 2049x2048 --image huge.png)
run(2 "--quantity" view --mag MagData1.txt --quantity Hz --image h.png)
run(1 "^morvantm-cli: view: --quantity gradB needs the field's gradient: use --solver exact"
    view --mag MagData1.txt --quantity gradB --solver slices --image grad.png)
run(2 "--b-unit: gauss not in" view --mag MagData1.txt --b-unit gauss --image g.png)
foreach(name broken.png empty.png map.bmp zero.png h.png g.png grad.png huge.png)
  if(EXISTS ${WORK_DIR}/${name})
    set(failures "${failures}a refused run left ${name}\n")
  endif()
endforeach()
file(GLOB leftovers ${WORK_DIR}/.*.tmp)
if(leftovers)
  set(failures "${failures}temporary files left: ${leftovers}\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
