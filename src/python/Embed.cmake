# Writes OUT: the Python sources PLOT and SVG as C++ raw strings.
file(READ ${PLOT} plot)
file(READ ${SVG} svg)
file(WRITE ${OUT}.tmp "#pragma once\n// Made from py/plot.py and py/design_svg.py at build time.\n"
     "constexpr const char* kPlotSource = R\"MORVANTPY(${plot})MORVANTPY\";\n"
     "constexpr const char* kDesignSvgSource = R\"MORVANTPY(${svg})MORVANTPY\";\n")
file(RENAME ${OUT}.tmp ${OUT})
