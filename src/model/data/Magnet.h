#pragma once
// The magnet as a plain value: its coils in file order. Every run, view and probe takes one.

#include <vector>

// One ring or cylinder magnet, modelled as two coaxial current sheets from Zmin to Zmax:
// +NI per unit length on Rmax and -NI on Rmin (a solid cylinder has Rmin 0). Nz is the slice
// count of the slices solver; Nr is carried with the record and not used.
struct Coil {
    double Zmin = 0, Zmax = 0, Rmin = 0, Rmax = 0;
    int Nz = 1, Nr = 1;
    double NI = 0;

    bool operator==(const Coil&) const = default;
};

struct Magnet {
    std::vector<Coil> Coils;

    bool operator==(const Magnet&) const = default;
};
