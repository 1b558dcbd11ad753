#pragma once
// The magnets whose recoil permeability the finite-element solve takes: with iron, every magnet
// whose mu_r (its own or its grade's) is not 1; without iron, the same when the design asks for it
// ([solve] recoil = true). A magnet of mu_r 1 is left to the exact field alone, so that a design of
// rigid magnets is solved on the mesh it always was.

#include "model/data/Design.h"
#include "model/iron/IronSolver.h"

#include <string>
#include <vector>

// Each magnetised part of mu_r != 1 as a region of the solve: its cross-section (a sphere's a
// circle), 1/mu_r and its remanence at its temperature in gauss.
std::vector<IronMagnetInput> RecoilMagnetsOf(const Design& design);

// Whether the design's field is solved with the magnets' recoil permeability: iron or [solve]
// recoil, and a magnet of mu_r != 1.
bool SolvesRecoil(const Design& design);

// "recoil: 2 magnets in the solve (\"disc\" mu_r 1.05, ...)", for the verbose report.
std::string DescribeRecoil(const std::vector<IronMagnetInput>& magnets);
