// Design studies: the parameters of a design file, the outputs a study asks for (against closed
// forms of the uniformly magnetised sphere), the sweep's plan, the optimiser (against optima
// known in closed form) and the tolerance run's statistics.

#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "study/Study.h"
#include "study/StudyOptimise.h"
#include "study/StudyOutputs.h"
#include "study/StudySweep.h"
#include "study/StudyTolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

constexpr double kPi = 3.14159265358979323846;

const char* kTwoMagnets = R"(unit = "mm"

[parameters]
gap = 2
height = 5

[[magnet]]
r = [0, 10]
z = [0, "height"]
material = "N42"
magnetisation = "+z"

[[magnet]]
r = [0, 10]
z = ["height + gap", "2 * height + gap"]
material = "N42"
magnetisation = "-z"
)";

std::string Sphere(const std::string& z, const std::string& radius, const std::string& parameters)
{
    return "unit = \"mm\"\n[parameters]\n" + parameters + "\n[[sphere]]\nz = " + z + "\nradius = " + radius +
           "\nbr = 1.2\nmagnetisation = \"+z\"\n";
}

std::string Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const InputError& e) {
        return e.what();
    }
    return "(no error)";
}

std::vector<double> Outputs(const Design& d, const std::vector<std::string>& names, std::vector<int> moving = {},
                            double dz = 0)
{
    std::vector<StudyOutput> outputs;
    for (const std::string& n : names)
        outputs.push_back(ParseStudyOutput(n));
    OutputQuestion q;
    q.Moving = std::move(moving);
    q.Offset = dz;
    CheckStudyOutputs(d, outputs, q);
    std::vector<double> values;
    EXPECT_EQ(EvaluateStudyOutputs(d, outputs, q, RunControl{}, values), RunOutcome::Done);
    return values;
}

}  // namespace

TEST(DesignParameters, ExpressionsTakeTheParametersAndSetOverridesThem)
{
    const Design d = ParseDesign(kTwoMagnets, "two.toml");
    const auto& top = std::get<MagnetPart>(d.Parts[1]);
    EXPECT_EQ(top.ZBottom, 7);
    EXPECT_EQ(top.ZTop, 12);
    const Design set = ParseDesign(kTwoMagnets, "two.toml", {{"gap", 0.5}, {"height", 3}});
    EXPECT_EQ(std::get<MagnetPart>(set.Parts[1]).ZBottom, 3.5);
    EXPECT_EQ(std::get<MagnetPart>(set.Parts[1]).ZTop, 6.5);
    EXPECT_EQ(std::get<MagnetPart>(set.Parts[0]).ZTop, 3);
    // Math functions and constants, nothing else.
    const Design f = ParseDesign(Sphere("\"sqrt(gap) * 2 + sin(_pi)\"", "1", "gap = 16"), "s.toml");
    EXPECT_NEAR(std::get<SpherePart>(f.Parts[0]).Z, 8, 1e-15);
}

TEST(DesignParameters, AWrittenDesignKeepsItsExpressionsAndTheSetValues)
{
    const Design set = ParseDesign(kTwoMagnets, "two.toml", {{"gap", 0.5}});
    const std::string text = FormatDesign(set);
    EXPECT_NE(text.find("[parameters]\ngap = 0.5\nheight = 5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("z = [\"height + gap\", \"2 * height + gap\"]"), std::string::npos) << text;
    EXPECT_NE(text.find("z = [0, \"height\"]"), std::string::npos) << text;
    EXPECT_EQ(ParseDesign(text, "back.toml"), set);
    // A value changed since it was read (an editor's cell) is written as its number.
    Design edited = set;
    std::get<MagnetPart>(edited.Parts[1]).ZTop = 20;
    const std::string after = FormatDesign(edited);
    EXPECT_NE(after.find("z = [\"height + gap\", 20]"), std::string::npos) << after;
    EXPECT_EQ(std::get<MagnetPart>(ParseDesign(after, "e.toml").Parts[1]).ZTop, 20);
}

TEST(DesignParameters, BadExpressionsNameTheFileTheLineAndTheKey)
{
    const struct {
        std::string text;
        ParameterValues set;
        std::string message;
    } cases[] = {
        {Sphere("\"gap + depth\"", "1", "gap = 1"), {},
         "s.toml:5: z: unknown name \"depth\" in \"gap + depth\" (parameters: gap)"},
        {Sphere("\"gap +\"", "1", "gap = 1"), {}, "s.toml:5: z: bad expression \"gap +\": "},
        {Sphere("\"gap - 1\"", "\"1 / (gap - 1)\"", "gap = 1"), {},
         "s.toml:6: radius: the expression \"1 / (gap - 1)\" is not a finite number"},
        {Sphere("\"gap\"", "\"gap - 2\"", "gap = 1"), {}, "s.toml:6: radius: the radius must be above 0, found -1"},
        {Sphere("1", "1", "gap = \"2\""), {}, "s.toml:3: gap: expected a number, found a string"},
        {Sphere("1", "1", "gap = 1"), {{"depth", 2}},
         "s.toml: no parameter \"depth\" to set (parameters: gap)"},
        // A name the expression parser cannot take is said at the first expression.
        {Sphere("\"gap\"", "1", "gap = 1\n" + std::string(101, 'g') + " = 2"), {},
         "s.toml:6: z: the parameter \"" + std::string(101, 'g') + "\" cannot be used: "},
    };
    for (const auto& c : cases) {
        const std::string message = Message([&] { ParseDesign(c.text, "s.toml", c.set); });
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.text;
    }
    EXPECT_EQ(ParseParameterSetting("gap = 2 * 1.5", "--set"), (std::pair<std::string, double>{"gap", 3}));
    EXPECT_EQ(Message([] { ParseParameterSetting("gap", "--set"); }), "--set: expected name=value, found \"gap\"");
}

TEST(StudyOutputs, TheSphereGivesItsClosedForms)
{
    // Inside a uniformly magnetised ball B = (2/3) Br, uniform; outside it is the dipole's, whose
    // flux through a disc of radius r at distance R from the centre is Br V r^2 / (2 R^3).
    const Design d = ParseDesign(Sphere("0", "5", "a = 1"), "s.toml");
    const std::vector<double> v =
        Outputs(d, {"Bz@0,1", "B_mean@0,-2,2,2", "B_uniformity@0,-2,2,2", "B_mean@0,-2,0,2", "flux@3,4", "volume",
                    "Bz@0,10"});
    EXPECT_NEAR(v[0], 0.8, 1e-14);
    EXPECT_NEAR(v[1], 0.8, 1e-14);
    EXPECT_LT(v[2], 1e-12);
    EXPECT_NEAR(v[3], 0.8, 1e-14);
    const double volume = 4.0 / 3.0 * kPi * 125;  // mm^3
    EXPECT_NEAR(v[5], volume, 1e-12 * volume);
    // r = 3 mm, R = 5 mm: on the ball's surface from outside, the dipole's.
    const double phi = 1.2 * volume * 1e-9 * 9e-6 / (2 * 125e-9);
    EXPECT_NEAR(v[4], phi, 1e-12 * phi);
    EXPECT_NEAR(v[6], 2.0 / 3.0 * 1.2 * 125.0 / 1000.0, 1e-14);
}

TEST(StudyOutputs, MassForceAndTheirRefusals)
{
    const Design d = ParseDesign(kTwoMagnets, "two.toml");
    const std::vector<double> v = Outputs(d, {"mass", "force", "stiffness"}, {1});
    EXPECT_NEAR(v[0], 2 * kPi * 100 * 5 * 7.5e-3, 1e-12);  // g: mm^3 of NdFeB at 7.5 mg/mm^3
    ForceQuestion q;
    q.Moving = {1};
    q.Offsets = {0};
    q.Stiffness = true;
    ForceAnswer answer;
    ASSERT_EQ(StudyForce(d, SolverKind::Exact, q, RunControl{}, answer), RunOutcome::Done);
    EXPECT_EQ(v[1], answer.Fz[0]);
    EXPECT_EQ(v[2], answer.Kz[0]);

    const struct {
        std::string output;
        std::string message;
    } refused[] = {
        {"Bz@1", "--output: Bz@1: Bz is at a point: Bz@r,z"},
        {"B_mean@0,0,1", "--output: B_mean@0,0,1: B_mean is over a box or segment: B_mean@r0,z0,r1,z1"},
        {"torque", "--output: unknown output \"torque\" (known: force, stiffness, B, Br, Bz, B_mean, "
                   "B_uniformity, flux, demag_margin, kF, L, R, volume, mass)"},
        {"Bz@-1,0", "--output: Bz@-1,0: r must not be below 0"},
        {"Bz@0,x", "--output: Bz@0,x: expected numbers after @, found \"x\""},
    };
    for (const auto& c : refused)
        EXPECT_EQ(Message([&] { ParseStudyOutput(c.output); }), c.message);
    EXPECT_EQ(Message([&] { Outputs(d, {"force"}); }), "force: give the moving parts (--moving)");
    EXPECT_EQ(Message([&] { Outputs(d, {"L"}); }), "L: the design has no coil");
    EXPECT_EQ(Message([&] { Outputs(ParseDesign(Sphere("0", "1", "a = 1"), "s.toml"), {"mass"}); }),
              "mass: part 1 gives its remanence, not a material: its density is not known");
    EXPECT_EQ(OutputHeader(ParseStudyOutput("stiffness"), LengthUnit::Millimetre), "stiffness [N/mm]");
}

TEST(StudySweep, GridOrderSamplesAndShards)
{
    const std::vector<ParameterRange> ranges = {ParseParameterRange("gap=0.5:5:3"), ParseParameterRange("h=2,4")};
    EXPECT_EQ(ranges[0].Values, (std::vector<double>{0.5, 2, 3.5, 5}));
    const auto grid = SweepPoints(ranges, 0, 1);
    ASSERT_EQ(grid.size(), 8u);
    EXPECT_EQ(grid[0], (std::vector<double>{0.5, 2}));
    EXPECT_EQ(grid[1], (std::vector<double>{0.5, 4}));
    EXPECT_EQ(grid[7], (std::vector<double>{5, 4}));

    // A Latin hypercube: each of the N strata of a range holds one sample; the same seed, the same points.
    const int n = 50;
    const auto lhs = SweepPoints({ParseParameterRange("a=0..1"), ParseParameterRange("b=10:20:4")}, n, 7);
    std::set<int> strataA, strataB;
    for (const auto& row : lhs) {
        strataA.insert(static_cast<int>(row[0] * n));
        strataB.insert(static_cast<int>((row[1] - 10) / 10 * n));
    }
    EXPECT_EQ(strataA.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(strataB.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(lhs, SweepPoints({ParseParameterRange("a=0..1"), ParseParameterRange("b=10:20:4")}, n, 7));
    EXPECT_NE(lhs, SweepPoints({ParseParameterRange("a=0..1"), ParseParameterRange("b=10:20:4")}, n, 8));
    // A range whose width overflows still samples within it.
    for (const auto& row : SweepPoints({ParseParameterRange("a=-1e308..1e308")}, 8, 3))
        EXPECT_TRUE(row[0] >= -1e308 && row[0] <= 1e308) << row[0];

    // The shards' slices put end to end are the whole run, for any count.
    for (std::size_t count : {0u, 1u, 7u, 100u})
        for (int shards : {1, 3, 8}) {
            std::size_t expected = 0;
            for (int i = 1; i <= shards; ++i) {
                std::size_t first = 0, last = 0;
                ShardRows(count, i, shards, first, last);
                EXPECT_EQ(first, expected);
                expected = last;
            }
            EXPECT_EQ(expected, count);
        }
    EXPECT_EQ(SweepHeader(ranges, {ParseStudyOutput("Bz@0,10"), ParseStudyOutput("force")}, LengthUnit::Millimetre),
              "gap,h,\"Bz@0,10 [T]\",force [N]\n");
    EXPECT_EQ(SweepRow({0.5, 2}, {std::nan(""), 1.25}), "0.5,2,nan,1.25\n");
    EXPECT_EQ(Message([] { ParseParameterRange("gap=1:2"); }),
              "--vary: gap=1:2: expected START:STOP:STEPS (two finite numbers and a whole number)");
    EXPECT_EQ(Message([] { int i, n; ParseShard("4/3", i, n); }),
              "--shard: expected i/n with 1 <= i <= n, found \"4/3\"");
}

namespace {

// The outputs of a parameterised sphere design for the optimiser.
std::function<bool(const std::vector<double>&, std::vector<double>&)> SphereOutputs(
    const std::string& text, const std::vector<std::string>& names, const std::vector<std::string>& parameters)
{
    return [=](const std::vector<double>& x, std::vector<double>& values) {
        ParameterValues set;
        for (std::size_t i = 0; i < x.size(); ++i)
            set[parameters[i]] = x[i];
        values = Outputs(ParseDesign(text, "s.toml", set), names);
        return true;
    };
}

}  // namespace

TEST(StudyOptimise, FindsTheClosedFormOptima)
{
    // A dipole at height s gives Bz(r0, 0) = m (2 s^2 - r0^2) / (r0^2 + s^2)^(5/2) (times a
    // constant), whose maximum over s is at s = r0 sqrt(3/2): for r0 = 10 mm, 12.2474487139...
    {
        OptimiseProblem p;
        p.Parameters = {{"s", 2, 30, 5}};
        p.Objective = 0;
        p.Maximise = true;
        const OptimiseResult r = Optimise(p, SphereOutputs(Sphere("\"s\"", "1", "s = 5"), {"Bz@10,0"}, {"s"}));
        ASSERT_TRUE(r.Found);
        EXPECT_NEAR(r.Best[0], 10 * std::sqrt(1.5), 1e-6 * 10 * std::sqrt(1.5)) << r.Stop;
        EXPECT_EQ(r.Stop.substr(0, 9), "tolerance");
    }
    // The smallest ball whose field on its axis at d = 10 mm is at least 10 mT: Bz = (2/3) Br
    // (a/d)^3, so a = d (3 B / (2 Br))^(1/3), by COBYLA with the constraint.
    {
        OptimiseProblem p;
        p.Parameters = {{"a", 1, 8, 5}};
        p.Objective = 0;
        p.Maximise = false;
        p.Constraints = {{"Bz@0,10 >= 0.01", 1, false, 0.01}};
        const OptimiseResult r =
            Optimise(p, SphereOutputs(Sphere("0", "\"a\"", "a = 5"), {"volume", "Bz@0,10"}, {"a"}));
        ASSERT_TRUE(r.Found);
        const double a = 10 * std::cbrt(3 * 0.01 / (2 * 1.2));
        EXPECT_NEAR(r.Best[0], a, 1e-6 * a) << r.Stop;
    }
    // The limit of evaluations is said as the reason.
    {
        OptimiseProblem p;
        p.Parameters = {{"s", 2, 30, 5}};
        p.MaxEvaluations = 5;
        const OptimiseResult r = Optimise(p, SphereOutputs(Sphere("\"s\"", "1", "s = 5"), {"Bz@10,0"}, {"s"}));
        EXPECT_EQ(r.Evaluations, 5);
        EXPECT_EQ(r.Stop, "evaluations: the limit of 5 was reached");
    }
    std::string output;
    bool atMost = false;
    double bound = 0;
    ParseConstraint("mass <= 50", output, atMost, bound);
    EXPECT_EQ(output, "mass");
    EXPECT_TRUE(atMost);
    EXPECT_EQ(bound, 50);
}

TEST(StudyTolerance, SpreadsAndStatistics)
{
    const Spread n = ParseSpread("height=normal:0.05");
    const Spread u = ParseSpread("br=uniform:\xC2\xB1" "0.1");
    EXPECT_TRUE(n.Normal);
    EXPECT_FALSE(u.Normal);
    EXPECT_EQ(u.Width, 0.1);
    const auto rows = SpreadOffsets({n, u}, 20000, 3);
    std::vector<double> a, b;
    for (const auto& r : rows) {
        a.push_back(r[0]);
        b.push_back(r[1]);
    }
    const OutputStatistics sa = Statistics(a), sb = Statistics(b);
    EXPECT_NEAR(sa.StdDev, 0.05, 0.05 * 0.03);
    EXPECT_NEAR(sa.P99, 2.326 * 0.05, 0.05 * 0.1);
    EXPECT_NEAR(sb.StdDev, 0.1 / std::sqrt(3.0), 0.002);
    EXPECT_LE(sb.Max, 0.1);
    EXPECT_GE(sb.Min, -0.1);
    // The percentiles as numpy's default (linear between order statistics), NaN left out.
    const OutputStatistics s = Statistics({std::nan(""), 4, 1, 3, 2, 0});
    EXPECT_EQ(s.Count, 5u);
    EXPECT_EQ(s.Mean, 2);
    EXPECT_DOUBLE_EQ(s.StdDev, std::sqrt(2.5));
    EXPECT_DOUBLE_EQ(s.P1, 0.04);
    EXPECT_DOUBLE_EQ(s.P99, 3.96);
    EXPECT_EQ(Message([] { ParseSpread("h=gauss:1"); }), "--spread: h=gauss:1: expected normal or uniform, found \"gauss\"");
}
