/*
 * Scans the cross-section of each magnet part for the point where the field opposes its
 * magnetisation most, and turns the result into CSV. For a part that BodyOf recognises,
 * Demagnetisation samples cell centres, derives H from B and the local magnetisation, and keeps
 * the smallest value found. Parts with no known coercivity still get a row, and DemagCsv marks
 * their last columns as absent.
 */
#include "analysis/Demagnetisation.h"

#include "model/parts/Parts.h"
#include "analysis/Coercivity.h"
#include "infra/CsvText.h"
#include "model/data/Materials.h"
#include "model/field/Magnetisation.h"

#include <cmath>

std::vector<DemagRow> Demagnetisation(const FieldEvaluator& field, int n)
{
    const Design& design = field.GetDesign();
    std::vector<DemagRow> rows;
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        const Part& part = design.Parts[i];
        const std::optional<MagnetBody> body = BodyOf(part);
        if (!body)
            continue;
        DemagRow row;
        // The number counts parts of every kind: an unnamed magnet after one coil is "2".
        row.Part = NameOf(part).empty() ? std::to_string(i + 1) : NameOf(part);
        row.HcJ = PartCoercivity(body->Material, design.Temperature);
        // The cells of the box around the section, those whose centre lies in the part.
        const PartBox m = BoxOf(part);
        double worst = INFINITY, volume = 0, negative = 0;
        for (int a = 0; a < n; ++a) {
            // Cell centres, never the part's box edges: radii 10 to 20 with n = 2 give 12.5 and
            // 17.5.
            const double r = m.RInner + (a + 0.5) * (m.ROuter - m.RInner) / n;
            for (int b = 0; b < n; ++b) {
                const double z = m.ZBottom + (b + 0.5) * (m.ZTop - m.ZBottom) / n;
                if (!Contains(part, r, z))
                    continue;
                const FieldSample s = field.At(r, z);
                // A zero component of the unit vector is left out below instead of multiplied,
                // since zero times an infinite H would make the sum NaN.
                const FieldStrength h = FieldStrengthOf(s.Br, s.Bz, MagnetisationAt(design, r, z));
                // H along the unit of M (+-z or +-r, or at an angle).
                const double along = body->Ur != 0 && body->Uz != 0 ? body->Ur * h.Hr + body->Uz * h.Hz
                                     : body->Ur != 0                ? body->Ur * h.Hr
                                                                    : body->Uz * h.Hz;
                // With HcJ = 1000 and H along M = -1100 the key is -100, a negative margin.
                // Without HcJ the key is H along M itself, so the same search finds its minimum.
                const double key = row.HcJ ? *row.HcJ + along : along;
                // A cell's ring volume is proportional to its radius; the cells share one size, so
                // the common factor cancels in the fraction.
                volume += r;
                if (row.HcJ && key < 0)
                    negative += r;
                if (key < worst) {
                    worst = key;
                    row.R = r, row.Z = z, row.HAlongM = along;
                }
            }
        }
        if (row.HcJ) {
            row.Margin = worst;
            row.NegativeFraction = volume > 0 ? negative / volume : 0;
        }
        rows.push_back(row);
    }
    return rows;
}

std::string DemagCsv(const std::vector<DemagRow>& rows)
{
    std::string text = "part,r,z,h_along_m_kA_per_m,hcj_kA_per_m,margin_kA_per_m,negative_fraction\n";
    for (const DemagRow& row : rows) {
        std::string line;
        if (row.HcJ)
            AppendCsvRow(line, {row.R, row.Z, row.HAlongM, *row.HcJ, row.Margin, row.NegativeFraction});
        else {
            AppendCsvRow(line, {row.R, row.Z, row.HAlongM});
            // Takes off the row's line end so that the three words continue the same row.
            line.pop_back();
            line += ",none,none,none\n";
        }
        // A name with a comma or quote is quoted.
        std::string name = row.Part;
        // A quote inside is doubled: 6" ring becomes "6"" ring".
        if (name.find_first_of(",\"\n") != std::string::npos) {
            std::string q = "\"";
            for (char c : name)
                q += c == '"' ? std::string("\"\"") : std::string(1, c);
            name = q + "\"";
        }
        text += name + "," + line;
    }
    return text;
}
