#pragma once
// Signatures Python can read (inspect.signature, help()) for the module's functions and methods.

#include <pybind11/pybind11.h>

namespace morvant_python {

// Turns the signature line pybind11 puts first in every docstring ("field(design: object, ...)
// -> numpy.ndarray") into the form CPython reads as a builtin's __text_signature__
// ("field(design, r, z, solver=None, ...)\n--\n\n"), for every function of the module and every
// method of its classes. A signature Python still cannot read keeps its docstring as it was.
void AddTextSignatures(pybind11::module_& m);

}  // namespace morvant_python
