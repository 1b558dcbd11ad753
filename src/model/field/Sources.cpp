// The kinds of part the field knows, one factory each, in the order their sources are made (a
// reaction field, such as the iron's, comes after the sources that drive it).
#include "model/field/AxialMagnetSource.h"
#include "model/field/FieldSource.h"
#include "model/field/PartSources.h"
#include "model/field/IronReactionSource.h"
#include "model/field/SphereSource.h"

namespace {

const SourceFactory kSourceKinds[] = {
    &MakeAxialMagnetSources,
    &MakeRadialMagnetSources,
    &MakeCoilSources,
    &MakeSphereSources,
    &MakeIronReactionSources,  // last: the iron is driven by the sum of the sources before it
};

}  // namespace

std::vector<std::shared_ptr<const FieldSource>> MakeSources(const Design& design, const SourceSettings& settings)
{
    std::vector<std::shared_ptr<const FieldSource>> sources;
    for (SourceFactory make : kSourceKinds)
        make(design, settings, sources);
    return sources;
}
