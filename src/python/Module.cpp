// The Python module `morvantm`: designs as values, and the field, flux, gradient, H, the field
// along a segment, the axial force and field maps as functions of a design over numpy arrays.
// Every number comes from the evaluator and the analysis functions the command line uses, so a
// value here is the command line's to the last digit.

#include "Bindings.h"
#include "Interruptible.h"
#include "Signatures.h"

#include "MorvantVersion.h"

#include "model/data/InputError.h"

#include <pybind11/pybind11.h>

#include <exception>
#include <string_view>

namespace py = pybind11;

void RegisterCoilBindings(py::module_& m);  // CoilBindings.cpp
void RegisterVtkBindings(py::module_& m);   // VtkBindings.cpp
void RegisterStudyBindings(py::module_& m);  // StudyBindings.cpp
void RegisterPlotBindings(py::module_& m);   // PlotBindings.cpp

PYBIND11_MODULE(morvantm, m)
{
    m.doc() = "Fields of axisymmetric magnet assemblies.\n\n"
              "Lengths are in the design's unit (mm, cm, m or in), fields in T unless b_unit says otherwise "
              "(T, mT, G, kG), forces in N. Arrays of r and z broadcast against each other like numpy's.";

    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p)
                std::rethrow_exception(p);
        } catch (const InputError& e) {
            // A message quoting bytes that are not UTF-8 keeps its words (PyErr_SetString would
            // leave the message empty).
            const std::string_view text = e.what();
            PyObject* message = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
            PyErr_SetObject(PyExc_ValueError, message);
            Py_XDECREF(message);
        }
    });

    morvant_python::BindDesign(m);
    morvant_python::BindFields(m);
    RegisterCoilBindings(m);
    RegisterStudyBindings(m);
    RegisterPlotBindings(m);
    m.attr("__version__") = MORVANT_VERSION;
    // Last, over every binding above.
    morvant_python::AddTextSignatures(m);
    // A Python function, which has its signature already.
    RegisterVtkBindings(m);
    // Workers left to stop after a Ctrl-C end before the interpreter does.
    py::module_::import("atexit").attr("register")(py::cpp_function(&WaitForAbandoned));
}
