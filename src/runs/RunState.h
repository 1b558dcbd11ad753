#pragma once
// The state every page and computation shares: file names, the calculation range, the coil
// table, the results the plots read back, and the text after the magnet file's coil section.
//
// The desktop program owns one RunState for its whole life; the command line makes one per
// command. A computation on a worker thread reads and writes it while the window keeps its
// hands off (the controls that could start another run or a plot are disabled meanwhile).

#include "model/data/Design.h"
#include "model/data/FieldSample.h"
#include "model/data/Magnet.h"
#include "model/data/SolverKind.h"
#include "model/data/MagnetReader.h"

#include <memory>
#include <string>
#include <vector>

// Seven parallel columns indexed by coil number 1..NCoil; entry 0 is never used.
struct CoilTable {
    int NCoil = 0;
    std::vector<double> Zmin{0.0}, Zmax{0.0}, Rmin{0.0}, Rmax{0.0};
    std::vector<int> Nz{0}, Nr{0};
    std::vector<double> NI{0.0};

    // Makes the columns anew for n coils, every entry zero.
    void Resize(int n);
};

// The same coils as a magnet value, and back.
Magnet ToMagnet(const CoilTable& table);
CoilTable ToCoilTable(const Magnet& magnet);

struct RunState {
    std::string MagFileName;
    std::string BrFileName;
    std::string BzFileName;
    std::string BvectFileName;
    std::string BLinesFileName;
    std::string CoilReport;

    // What follows the coil records of the last magnet file read: the tracer's line-data section.
    MagnetTail MagTail;

    double Zr1 = 0, Zr2 = 0, Rr1 = 0, Rr2 = 0;
    int N_Zr = 0, N_Rr = 0;

    // The coils of the last file read as a table, for the coil report and the sliced model of a
    // magnet data file; and the whole design read, for the runs' field when it holds more than
    // axially magnetised magnets (radial rings, coils, iron). Null before a file is read.
    CoilTable Coils;
    std::shared_ptr<const Design> DesignRead;

    bool FieldDone = false;
    bool LinesDone = false;
    double FieldStepZ = 0;
    double FieldMaxB = 0;

    SolverKind Solver = SolverKind::Slices;
};

// The field of the coil table at (r, z): FieldAtPoint of its magnet, coil by coil in table order.
FieldSample FieldAtPoint(const CoilTable& coils, double r, double z, SolverKind solver = SolverKind::Slices);
