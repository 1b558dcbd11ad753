// The Python parts of the module: morvantm.plot (matplotlib pictures of designs) and the design's
// SVG for Jupyter. Their sources are the .py files in py/, embedded at build time
// (EmbeddedPython.h), so the module stays one file.

#include "EmbeddedPython.h"

#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

namespace py = pybind11;

void RegisterPlotBindings(py::module_& m)
{
    py::module_ plot = m.def_submodule("plot", "Pictures of designs with matplotlib.");
    py::object scope = plot.attr("__dict__");
    // The outlines' shapes and label points are the SVG's.
    py::exec(kDesignSvgSource, scope);
    py::exec(kPlotSource, scope);
    // `import morvantm.plot` finds it as a submodule.
    py::module_::import("sys").attr("modules")[py::str(m.attr("__name__").cast<std::string>() + ".plot")] = plot;

    py::object draw = plot.attr("design_svg");
    py::object cls = m.attr("Design");
    cls.attr("_repr_svg_") = py::cpp_function(
        [draw](const py::object& self) { return draw(self); }, py::name("_repr_svg_"), py::is_method(cls),
        "The design's cross-section as SVG (Jupyter shows it for a design at the end of a cell).");
    cls.attr("svg") = py::cpp_function(
        [draw](const py::object& self, int width) { return draw(self, width); }, py::name("svg"),
        py::is_method(cls), py::arg("width") = 420,
        "The design's cross-section as an SVG document (a str) `width` pixels wide: the parts by kind and "
        "name, the magnets' magnetisation as arrows.");
}
