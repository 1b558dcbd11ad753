// The benchmark's cases in the order they run, each with the names --only selects it by (the
// exact field alone runs with the map as well).
#include "BenchContext.h"

void BenchMap(Bench& b);
void BenchExactField(Bench& b);
void BenchTrace(Bench& b);
void BenchFlux(Bench& b);
void BenchForce(Bench& b);
void BenchLine(Bench& b);
void BenchView(Bench& b);
void BenchSources(Bench& b);
void BenchIron(Bench& b);
void BenchInductance(Bench& b);
void BenchCone(Bench& b);
void BenchSweep(Bench& b);

const std::vector<BenchCase>& BenchCases()
{
    static const std::vector<BenchCase> cases = {
        {{"map"}, &BenchMap},   {{"map", "field"}, &BenchExactField},
        {{"trace"}, &BenchTrace}, {{"flux"}, &BenchFlux},
        {{"force"}, &BenchForce}, {{"line"}, &BenchLine},
        {{"view"}, &BenchView},   {{"sources"}, &BenchSources},
        {{"iron"}, &BenchIron},     {{"inductance"}, &BenchInductance},
        {{"cone"}, &BenchCone},
        {{"sweep"}, &BenchSweep},
    };
    return cases;
}
