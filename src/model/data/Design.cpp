#include "model/data/Design.h"

#include "model/data/InputError.h"

double PartRemanence(const MagnetPart& part, double /*designTemperature*/)
{
    if (part.Br)
        return *part.Br;
    const Material* m = FindMaterial(part.Material);
    if (!m)
        throw InputError("unknown material \"" + part.Material + "\"");
    return m->Br;
}

Magnet AxialCoils(const Design& design)
{
    Magnet magnet;
    for (const Part& p : design.Parts) {
        const MagnetPart* m = std::get_if<MagnetPart>(&p);
        if (!m || (m->Magnetisation != Direction::PlusZ && m->Magnetisation != Direction::MinusZ))
            continue;
        const double ni = NIOfRemanence(PartRemanence(*m, design.Temperature), m->Magnetisation);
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
        m.Br = RemanenceOfNI(c.NI);
        m.Magnetisation = DirectionOfNI(c.NI);
        m.Slices = c.Nz;
        m.Nr = c.Nr;
        design.Parts.push_back(std::move(m));
    }
    return design;
}
