// to_vtk: arrays over a grid of the r-z plane as a VTK file for ParaView, through meshio (Debian's
// python3-meshio, imported on the first call). The function is Python: it only arranges arrays
// for meshio, which knows the formats. meshio writes into a folder of its own; the bytes then go
// to the name given as every output of the module goes (infra/OutputFile.h).

#include "infra/OutputFile.h"

#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <string>

namespace py = pybind11;

namespace {

constexpr const char* kToVtk = R"PY(
def to_vtk(path, r, z, **arrays):
    """Write a grid of the r-z plane and arrays on it as a VTK file (the format from the name's
    extension, .vtu for ParaView) through meshio.

    r and z are the grid's 1-D coordinates, as field_map takes them; each keyword array has the
    shape (len(z), len(r)) or (len(z), len(r), k), a row per z as field_map returns it: a last
    axis of 2 (Br, Bz) is written as the vector (Br, Bz, 0). The points are (r, z, 0), joined into
    quadrilaterals."""
    import os
    import tempfile
    import numpy as np
    try:
        import meshio
    except ImportError as e:
        raise ImportError("to_vtk needs meshio (Debian: apt-get install python3-meshio)") from e
    r = np.asarray(r, dtype=float)
    z = np.asarray(z, dtype=float)
    if r.ndim != 1 or z.ndim != 1 or r.size < 1 or z.size < 1:
        raise ValueError("to_vtk: r and z must be 1-D coordinates of the grid")
    R, Z = np.meshgrid(r, z)
    points = np.column_stack([R.ravel(), Z.ravel(), np.zeros(R.size)])
    rows, cols = z.size, r.size
    j, i = np.meshgrid(np.arange(rows - 1), np.arange(cols - 1), indexing="ij")
    p = (j * cols + i).ravel()
    quads = np.column_stack([p, p + 1, p + 1 + cols, p + cols])
    data = {}
    for name, values in arrays.items():
        a = np.asarray(values)
        if a.shape[:2] != (rows, cols) or a.ndim > 3:
            raise ValueError(f"to_vtk: {name} has the shape {a.shape}; the grid is ({rows}, {cols}) (a row per z)")
        a = a.reshape(rows * cols, -1)
        if a.shape[1] == 2:
            a = np.column_stack([a, np.zeros(len(a))])
        data[name] = a[:, 0] if a.shape[1] == 1 else a
    cells = [("quad", quads)] if len(quads) else [("vertex", np.arange(rows * cols).reshape(-1, 1))]
    name = os.fsdecode(path)
    with tempfile.TemporaryDirectory() as folder:
        made = os.path.join(folder, os.path.basename(name) or "grid.vtu")
        meshio.Mesh(points, cells, point_data=data).write(made)
        with open(made, "rb") as f:
            _write_output(name, f.read())
)PY";

}  // namespace

void RegisterVtkBindings(py::module_& m)
{
    py::dict scope;
    scope["_write_output"] = py::cpp_function([](const std::string& path, const py::bytes& data) {
        const std::string bytes = data;
        OutputFile out;  // whole or not at all
        out.Open(path, "VTK file");
        out.Write(bytes);
        out.Commit();
    });
    py::exec(kToVtk, scope);
    py::object function = scope["to_vtk"];
    function.attr("__module__") = m.attr("__name__");
    m.attr("to_vtk") = function;
}
