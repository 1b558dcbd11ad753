#pragma once
// The field map behind "B Field" Run: Br, Bz and the vector file over the (z, r) grid, the
// curves of one component drawn on the page, and FieldStepZ / FieldMaxB for the vector plot.

#include "drawing/Surface.h"
#include "model/field/FieldEvaluator.h"
#include "infra/RunControl.h"
#include "runs/RunInputs.h"
#include "runs/RunState.h"

#include <iosfwd>
#include <string>
#include <vector>

// A row of the map is held whole while it is computed and written: N_Rr is at most this.
inline constexpr int kMaxMapColumns = 100000;

// Refuses, with InputError naming the value, a range whose rows or columns would never end or
// have no defined step, and more columns than kMaxMapColumns. Called by ComputeFieldMap before
// anything is written.
void CheckFieldMapRange(const FieldMapInput& in);

// The grid of an accepted range and what its files will hold (at least: a number wider than its
// column adds a byte).
struct FieldMapSize {
    double Rows = 0, Columns = 0;
    double BrBytes = 0, BzBytes = 0, VectBytes = 0;
    double Total() const { return BrBytes + BzBytes + VectBytes; }
};
FieldMapSize FieldMapSizeOf(const FieldMapInput& in);

// Refuses, with InputError giving the estimate, a map whose files would hold more than
// in.MaxBytes together or more than the free space of a folder they land in. Called by
// ComputeFieldMap before any file is opened.
void CheckFieldMapSpace(const FieldMapInput& in);

// How far the map's values are from a reference field's at the same points: the largest
// |B - B_ref| / |B_ref| over the grid and the point where it is (points where the reference has
// no field are left out).
struct FieldMapDeviation {
    bool Compared = false;
    double Worst = 0;
    double R = 0, Z = 0;
    FieldSample Got, Want;
};

// The sentence to show when `d` is over `limit` (a fraction of |B|), empty otherwise: the worst
// point, both fields there in gauss, and that the files hold the map's own values.
std::string DeviationNote(const FieldMapDeviation& d, double limit = 0.01);

struct FieldMapResult {
    RunOutcome Outcome = RunOutcome::Done;
    double FieldStepZ = 0;  // the z step of the rows
    double FieldMaxB = 0;   // the largest |B| of the vector file
    FieldMapDeviation Deviation;  // against `reference` when one was given
};

// Writes in.BrFile, in.BzFile and in.BvectFile (each to a temporary file renamed over the old one
// only when the run has succeeded), draws on `surface` laid out for its Size() and writes the
// progress trace to `trace`. Throws InputError for a refused range or a file that cannot be
// written. A cancelled run leaves the old files and returns RunOutcome::Cancelled.
// The caller clears the surface first.
// With a `reference`, each row is computed by it as well and result.Deviation says how far the map
// is from it; the files, the drawing and the trace are the same as without.
FieldMapResult ComputeFieldMap(const FieldEvaluator& field, const FieldMapInput& in, Surface& surface,
                               const RunControl& control, std::ostream& trace,
                               const FieldEvaluator* reference = nullptr);

// The same over the run state: its range, grid, Br and Bz file names, coils and solver; on
// success it sets state.FieldStepZ and state.FieldMaxB.
// With `deviation` and the slices as the state's solver, the map is compared with the exact
// solver's field at the same points (it costs a small part of the sliced map's time).
RunOutcome ComputeFieldMap(RunState& state, const FieldMapInput& plot, Surface& surface, const RunControl& control,
                           std::ostream& trace, FieldMapDeviation* deviation = nullptr);
// The run state's range, grid and Br/Bz names with the vector file and plot settings of `plot`.
FieldMapInput FieldMapInputFrom(const RunState& state, const FieldMapInput& plot);

// The r values of the columns: Rr1, Rr1 + dr, ... by repeated addition while r <= Rr2.
// Expects a range CheckFieldMapRange accepts.
std::vector<double> FieldMapColumns(const FieldMapInput& in);
