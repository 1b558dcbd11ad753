#pragma once
// The parts of the module `morvantm`, each adding its classes and functions.

#include <pybind11/pybind11.h>

namespace morvant_python {

// The class Design: a design built, read, written and pickled.
void BindDesign(pybind11::module_& m);
// The field, flux, gradient, H, line, map and force functions.
void BindFields(pybind11::module_& m);

}  // namespace morvant_python
