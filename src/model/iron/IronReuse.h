#pragma once
// What one iron solve of a sequence leaves for the next (a force curve's consecutive offsets):
// when the next problem's iron parts and magnet regions are the last ones', each either where it
// was or shifted along z by one common amount, the mesh is moved instead of made again (the
// moving parts' nodes rigidly, the air's between by a weight that falls from 1 on the moving
// parts to 0 on the fixed ones and on the outer arc), so that the degrees of freedom, the
// matrix's pattern and its analysis stay and Newton starts from the last potential. The
// tolerance is the cold solve's (relative to the residual at A = 0), so a warm solve stops where
// a cold one on the same mesh would.
//
// The mesh is made afresh, and the last potential interpolated onto it as the start, when the
// move would stretch or squeeze an element's area beyond a factor kStretch (a gap closing or
// opening) or the problem is of another kind (other parts, another refinement). Not shared
// between threads.

#include "model/iron/IronMesh.h"

#include <memory>

class IronReuse {
public:
    IronReuse();
    ~IronReuse();
    IronReuse(const IronReuse&) = delete;
    IronReuse& operator=(const IronReuse&) = delete;

    // Whether the driving field is the same from one solve to the next (the moving parts are iron
    // alone): the source at the quadrature points of elements that did not move is kept.
    bool SameDrivers = false;
    // False solves every moved mesh from A = 0 with a factor analysed afresh: the cold solve on
    // the same mesh, which the warm one is checked against.
    bool WarmStart = true;

    // How the solves went: meshes made, meshes moved.
    int Meshed() const;
    int Moved() const;

    static constexpr double kStretch = 2;

    struct State;  // IronReuse.cpp's

private:
    friend class IronSolution;
    std::unique_ptr<State> m;
};
