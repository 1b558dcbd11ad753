/*
 * Finds the cells of each magnet that an exposure pushes past their knee, and the flux each magnet
 * has left at 20 degrees C. IrreversibleLoss makes up to three fields in turn: the exposed design,
 * the cold one, and the cold one with cancelling rings. The rings of all magnets are gathered
 * before the last field is made, so a magnet's loss includes the effect of its neighbours' lost
 * cells. Rows are filled in two passes tied by the part number. ParseExposure reads the input and
 * LossCsv writes the rows.
 */
#include "analysis/IrreversibleLoss.h"

#include "analysis/Coercivity.h"
#include "infra/CsvText.h"
#include "model/data/InputError.h"
#include "model/data/Units.h"
#include "model/field/Magnetisation.h"
#include "model/parts/Parts.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace {

// The design with every part at `temperature` and, when given, the coils at `currents`.
Design At(const Design& design, double temperature, const std::vector<double>* currents)
{
    Design d = design;
    d.Temperature = temperature;
    std::size_t coil = 0;
    for (Part& p : d.Parts) {
        if (auto* m = std::get_if<MagnetPart>(&p))
            m->Temperature = temperature;
        else if (auto* s = std::get_if<SpherePart>(&p))
            s->Temperature = temperature;
        else if (auto* c = std::get_if<CoilPart>(&p)) {
            // Currents go by order among the coils alone: with 2.5,-1 the second coil takes -1
            // wherever it stands in the part list. The indexing relies on IrreversibleLoss having
            // checked the count.
            if (currents && !currents->empty())
                c->Current = (*currents)[coil];
            ++coil;
        }
    }
    return d;
}

// The flux along M through the part's mid-section (psi in gauss times the unit squared).
double MidSectionPsi(const FieldEvaluator& field, const Part& part, const MagnetBody& body)
{
    const PartBox b = BoxOf(part);
    // r Bz = dpsi/dr and r Br = -dpsi/dz, hence the minus for a radial magnet; the factor Ur or Uz
    // makes flux along M positive.
    if (body.Ur != 0) {
        const double r = (b.RInner + b.ROuter) / 2;
        return -body.Ur * (field.Flux(r, b.ZTop) - field.Flux(r, b.ZBottom));
    }
    const double z = (b.ZBottom + b.ZTop) / 2;
    return body.Uz * (field.Flux(b.ROuter, z) - field.Flux(b.RInner, z));
}

std::string Quoted(const std::string& name)
{
    if (name.find_first_of(",\"\n") == std::string::npos)
        return name;
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

}  // namespace

Exposure ParseExposure(const std::string& text)
{
    Exposure e;
    std::vector<double> values;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        double v = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
        // An empty item is refused, so "150," fails, as do spaces and trailing letters; from_chars
        // reads inf and nan, which isfinite then stops.
        if (item.empty() || ec != std::errc() || end != item.data() + item.size() || !std::isfinite(v))
            throw InputError("--exposure: expected TEMP[,CURRENT...] in degrees C and A, found \"" + text + "\"");
        values.push_back(v);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    e.Temperature = values[0];
    e.Currents.assign(values.begin() + 1, values.end());
    return e;
}

// n divides both the width and the height of each cross-section, so it must be at least 1.
std::vector<LossRow> IrreversibleLoss(const Design& design, const Exposure& exposure, int n, const MakeField& make)
{
    std::size_t coils = 0;
    for (const Part& p : design.Parts)
        coils += KindOf(p) == PartKind::Coil;
    if (!exposure.Currents.empty() && exposure.Currents.size() != coils)
        throw InputError("--exposure: " + std::to_string(exposure.Currents.size()) +
                         (exposure.Currents.size() == 1 ? " current for " : " currents for ") +
                         std::to_string(coils) + (coils == 1 ? " coil" : " coils"));
    if (!(exposure.Temperature >= -273.15))
        throw InputError("--exposure: the temperature is below absolute zero");
    const Design exposed = At(design, exposure.Temperature, &exposure.Currents);
    const Design cold = At(design, 20, nullptr);
    // Rings are appended behind the original parts, so a part's index means the same in all three
    // designs.
    Design after = cold;
    std::vector<LossRow> rows;
    {
        // The braces end this field's life before the cold ones are made.
        const FieldEvaluator field = make(exposed);
        for (std::size_t i = 0; i < exposed.Parts.size(); ++i) {
            const Part& part = exposed.Parts[i];
            const std::optional<MagnetBody> body = BodyOf(part);
            if (!body)
                continue;
            LossRow row;
            row.Part = i + 1;
            row.Name = NameOf(part);
            row.ExposureC = exposure.Temperature;
            row.HcJ = PartCoercivity(body->Material, exposure.Temperature);
            const PartBox m = BoxOf(part);
            const double dr = (m.ROuter - m.RInner) / n, dz = (m.ZTop - m.ZBottom) / n;
            // The lost cells of each column, merged into runs along z: the rings taken away.
            MagnetPart ring;
            // The remanence is that at 20 degrees C, since the rings act only in the cold design.
            ring.Br = PartRemanence(BodyOf(cold.Parts[i])->Material, 20);
            ring.MuR = 1;
            ring.Magnetisation = body->Ur > 0   ? Direction::MinusR
                                 : body->Ur < 0 ? Direction::PlusR
                                 : body->Uz > 0 ? Direction::MinusZ
                                                : Direction::PlusZ;
            double worst = INFINITY, volume = 0, lost = 0;
            for (int a = 0; a < n; ++a) {
                const double r = m.RInner + (a + 0.5) * dr;
                int runStart = -1;
                // One pass beyond the last cell closes a run that reaches the top: with n = 4 and
                // cells 2 and 3 lost, the run opens at b = 2 and closes at b = 4.
                for (int b = 0; b <= n; ++b) {
                    bool isLost = false;
                    if (b < n) {
                        const double z = m.ZBottom + (b + 0.5) * dz;
                        // The grid covers the part's bounding box; centres outside the part itself
                        // count neither as volume nor as lost.
                        if (Contains(part, r, z)) {
                            const FieldSample s = field.At(r, z);
                            const FieldStrength h = FieldStrengthOf(s.Br, s.Bz, MagnetisationAt(exposed, r, z));
                            const double along = body->Ur != 0 ? body->Ur * h.Hr : body->Uz * h.Hz;
                            // A ring's volume grows with r; the constant 2 pi dr dz cancels in the
                            // fraction.
                            volume += r;
                            if (row.HcJ) {
                                // H against M makes `along` negative: a coercivity of 900 with
                                // -950 leaves -50, and the cell is lost; exactly 0 still holds.
                                worst = std::min(worst, *row.HcJ + along);
                                isLost = *row.HcJ + along < 0;
                                lost += isLost ? r : 0;
                            }
                        }
                    }
                    if (isLost && runStart < 0)
                        runStart = b;
                    if (!isLost && runStart >= 0) {
                        MagnetPart cut = ring;
                        cut.Name = row.Name + " (lost)";
                        cut.RInner = m.RInner + a * dr;
                        cut.ROuter = m.RInner + (a + 1) * dr;
                        cut.ZBottom = m.ZBottom + runStart * dz;
                        cut.ZTop = m.ZBottom + b * dz;
                        after.Parts.push_back(cut);
                        row.Lost.push_back({cut.RInner, cut.ROuter, cut.ZBottom, cut.ZTop});
                        runStart = -1;
                    }
                }
            }
            if (row.HcJ) {
                row.WorstMargin = worst;
                row.LostFraction = volume > 0 ? lost / volume : 0;
            }
            rows.push_back(row);
        }
    }
    // Back at 20 degrees C: the flux of each magnet whole and less its lost cells.
    const double m = MetresPer(design.Unit);
    // With a unit of 0.001 m, a psi difference of 1000 becomes 2 pi * 1e-4 * 1e-6 * 1000 = 6.3e-7
    // Wb.
    const double toWeber = 2 * std::numbers::pi * 1e-4 * m * m;
    const FieldEvaluator before = make(cold);
    // Without rings `after` equals `cold`, and a third field is spared.
    const bool anyLost = after.Parts.size() > cold.Parts.size();
    std::optional<FieldEvaluator> afterField;
    if (anyLost)
        afterField.emplace(make(after));
    for (LossRow& row : rows) {
        const Part& part = cold.Parts[row.Part - 1];
        const MagnetBody body = *BodyOf(part);
        row.FluxBefore = toWeber * MidSectionPsi(before, part, body);
        row.FluxAfter = anyLost ? toWeber * MidSectionPsi(*afterField, part, body) : row.FluxBefore;
        // 2e-5 Wb falling to 1.8e-5 gives 10 percent; a rise in size gives a negative loss, and no
        // flux before gives 0.
        row.FluxLossPercent = row.FluxBefore != 0 ? 100 * (1 - row.FluxAfter / row.FluxBefore) : 0;
    }
    return rows;
}

std::string LossCsv(const std::vector<LossRow>& rows)
{
    std::string text = "part,name,exposure_C,lost_fraction,flux_loss_percent,hcj_kA_per_m,worst_margin_kA_per_m,"
                       "flux_20C_Wb,flux_after_Wb\n";
    for (const LossRow& row : rows) {
        std::string head, tail;
        AppendCsvRow(head, {row.ExposureC});
        // The row's last character goes, so that further columns can follow.
        head.pop_back();
        // The word none keeps a magnet without a coercivity apart from one whose value is 0.
        const std::string hcj = row.HcJ ? ShortestNumber(*row.HcJ) : "none";
        const std::string margin = row.HcJ ? ShortestNumber(row.WorstMargin) : "none";
        const std::string lost = row.HcJ ? ShortestNumber(row.LostFraction) : "none";
        text += std::to_string(row.Part) + "," + Quoted(row.Name) + "," + head + "," + lost + "," +
                ShortestNumber(row.FluxLossPercent) + "," + hcj + "," + margin + "," + ShortestNumber(row.FluxBefore) +
                "," + ShortestNumber(row.FluxAfter) + "\n";
    }
    return text;
}
