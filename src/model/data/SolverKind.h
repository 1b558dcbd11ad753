#pragma once

// Which coil solver a run, a view or a probe uses.
enum class SolverKind {
    Slices,  // each current sheet cut into Nz loops, 20-point rule over the loop angle
    Exact,   // closed form of the finite current sheet
};
