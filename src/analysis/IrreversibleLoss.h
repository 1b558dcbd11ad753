#pragma once
// Irreversible demagnetisation by an exposure: the whole assembly at one temperature, its coils
// at given currents, and what each magnet keeps once back at 20 degrees C.
//
// The model: the second quadrant of the grade's J-H loop is the straight recoil line down to its
// knee at H.M/|M| = -HcJ(T) (the reversible coefficient of HcJ at the exposure's temperature), and
// square beyond it. Over the centres of an n x n grid of cells over each magnet's cross-section,
// a cell whose H along M passes the knee at the exposure is taken as lost: it keeps no
// magnetisation afterwards (a reversed cell would be worse, one that held a part of J better; the
// rule takes neither). The cells that held keep the whole of their remanence, so at 20 degrees C
// the magnet is the same part less its lost cells, computed as the part plus rings of the opposite
// magnetisation over the lost cells (the equivalent currents add), iron and recoil solved again.

#include "model/field/FieldEvaluator.h"
#include "model/parts/PartShape.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Exposure {
    double Temperature = 20;        // degrees C, of every part
    std::vector<double> Currents;   // A, of each coil in part order; empty: the design's
};

struct LossRow {
    std::size_t Part = 0;           // from 1
    std::string Name;
    double ExposureC = 20;
    std::optional<double> HcJ;      // kA/m at the exposure; none for a magnet without a grade
    double WorstMargin = 0;         // HcJ(T) + H.M/|M| at the worst cell centre, kA/m (with HcJ)
    double LostFraction = 0;        // of the magnet's volume (cells weighted by radius)
    double FluxBefore = 0, FluxAfter = 0;  // Wb through its mid-section along M, at 20 degrees C
    double FluxLossPercent = 0;
    std::vector<PartBox> Lost;      // the lost cells, merged into runs along z (the design's lengths)
};

// Builds the field of a design (the command line's shows progress and verbose lines).
using MakeField = std::function<FieldEvaluator(const Design&)>;

// One row per magnetised part, in part order. Throws InputError for a count of currents that is
// not the design's count of coils, or a temperature below absolute zero.
std::vector<LossRow> IrreversibleLoss(const Design& design, const Exposure& exposure, int n, const MakeField& make);

// part,name,exposure_C,lost_fraction,flux_loss_percent,hcj_kA_per_m,worst_margin_kA_per_m,
// flux_20C_Wb,flux_after_Wb ("none" for the knee's columns of a magnet without a grade).
std::string LossCsv(const std::vector<LossRow>& rows);

// "150" or "150,2.5,-1": the temperature, then the coils' currents.
Exposure ParseExposure(const std::string& text);
