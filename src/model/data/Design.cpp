/*
 * Turns a magnet part into the numbers the solvers need and converts between a design and the coil
 * table of the axial solvers. AxialCoils filters the parts through IsPlainAxial and makes a signed
 * NI from PartRemanence; DesignOfMagnet goes the other way and picks the stored form from which
 * AxialCoils gets the same NI back.
 */
#include "model/data/Design.h"

#include "model/data/InputError.h"

#include <cmath>

double PartRemanence(const MagnetPart& part, double designTemperature)
{
    if (part.Br)
        return *part.Br;
    if (part.NI)
        return RemanenceOfNI(*part.NI);
    const Material* m = FindMaterial(part.Material);
    if (!m)
        throw InputError("unknown material \"" + part.Material + "\"");
    // The part's own temperature wins over the design's. AlphaBr is in percent per K: at 120
    // degrees with -0.1, the factor below is 1 - 0.1 * 100 / 100 = 0.9.
    const double t = part.Temperature.value_or(designTemperature);
    // At 20 degrees C exactly the grade's Br, so that its NI is the one a magnet data file holds.
    if (t == 20)
        return m->Br;
    return m->Br * (1 + m->AlphaBr * (t - 20) / 100);
}

double PartRecoilPermeability(const MagnetPart& part)
{
    if (part.MuR)
        return *part.MuR;
    // An unknown grade gives 1 here, where PartRemanence throws.
    const Material* m = part.Material.empty() ? nullptr : FindMaterial(part.Material);
    return m ? m->MuR : 1;
}

double PartRecoilPermeabilityAcross(const MagnetPart& part)
{
    return part.MuRAcross ? *part.MuRAcross : PartRecoilPermeability(part);
}

std::optional<Direction> DirectionOfMagnetAngle(double degrees)
{
    // Compared exactly, with no tolerance or wrapping: 89.999 and 360 both give nullopt.
    if (degrees == 0)
        return Direction::PlusZ;
    if (degrees == 90)
        return Direction::PlusR;
    if (degrees == 180 || degrees == -180)
        return Direction::MinusZ;
    if (degrees == 270 || degrees == -90)
        return Direction::MinusR;
    return std::nullopt;
}

double AngleOf(const MagnetPart& part)
{
    if (part.Angle)
        return *part.Angle;
    switch (part.Magnetisation) {
    case Direction::PlusZ: return 0;
    case Direction::PlusR: return 90;
    case Direction::MinusZ: return 180;
    case Direction::MinusR: return -90;
    }
    return 0;
}

bool IsPlainAxial(const MagnetPart& part)
{
    // The angle test passes for 90 as well as 0, so Magnetisation must already agree with Angle.
    const bool axialWord = part.Magnetisation == Direction::PlusZ || part.Magnetisation == Direction::MinusZ;
    return axialWord && (!part.Angle || DirectionOfMagnetAngle(*part.Angle)) && part.Outline.empty();
}

Magnet AxialCoils(const Design& design)
{
    Magnet magnet;
    for (const Part& p : design.Parts) {
        const MagnetPart* m = std::get_if<MagnetPart>(&p);
        if (!m || !IsPlainAxial(*m))
            continue;
        // A stored NI is a magnitude that takes its sign from the direction; it is used directly,
        // since a detour through the remanence could change its last bits.
        const double ni = m->NI ? (m->Magnetisation == Direction::MinusZ ? -*m->NI : *m->NI)
                                : NIOfRemanence(PartRemanence(*m, design.Temperature), m->Magnetisation);
        magnet.Coils.push_back({m->ZBottom, m->ZTop, m->RInner, m->ROuter, m->Slices, m->Nr, ni});
    }
    return magnet;
}

Design DesignOfMagnet(const Magnet& magnet, LengthUnit unit)
{
    Design design;
    design.Unit = unit;
    for (const Coil& c : magnet.Coils) {
        MagnetPart m;
        m.RInner = c.Rmin;
        m.ROuter = c.Rmax;
        m.ZBottom = c.Zmin;
        m.ZTop = c.Zmax;
        m.Magnetisation = DirectionOfNI(c.NI);
        // A remanence when one gives the NI exactly (as for every file this program writes),
        // the NI itself otherwise.
        const double br = RemanenceOfNI(c.NI);
        // The fallback stores a magnitude, leaving the sign to Magnetisation.
        if (NIOfRemanence(br, m.Magnetisation) == c.NI)
            m.Br = br;
        else
            m.NI = std::fabs(c.NI);
        m.Slices = c.Nz;
        m.Nr = c.Nr;
        design.Parts.push_back(std::move(m));
    }
    return design;
}
