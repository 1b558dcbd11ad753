#pragma once
// Whether a magnet risks irreversible demagnetisation at its working point: over the centres of
// an n x n grid of cells over each magnet's cross-section, the margin HcJ(T) + H.M/|M| (kA/m),
// with H = B/mu0 - M of the whole design's field; its worst point and the fraction of the
// magnet's volume (cells weighted by their radius) where the margin is negative.

#include "model/field/FieldEvaluator.h"

#include <optional>
#include <string>
#include <vector>

struct DemagRow {
    std::string Part;  // the part's name, or its number from 1
    double R = 0, Z = 0;
    double HAlongM = 0;             // kA/m at the worst point (the smallest H.M/|M| without a grade)
    std::optional<double> HcJ;      // kA/m; none for a magnet typed by its Br alone
    double Margin = 0;              // kA/m, with HcJ
    double NegativeFraction = 0;    // with HcJ
};

// One row per magnet part of the evaluator's design, in part order. The grade of a part is its
// material, or for a part typed by Br the grade whose remanence it is exactly (the first, so the
// least coercive of grades that share it).
std::vector<DemagRow> Demagnetisation(const FieldEvaluator& field, int n);

// The rows as CSV: part,r,z,h_along_m_kA_per_m,hcj_kA_per_m,margin_kA_per_m,negative_fraction
// ("none" in the last three for a magnet without a grade).
std::string DemagCsv(const std::vector<DemagRow>& rows);
