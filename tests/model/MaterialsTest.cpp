#include "model/data/Materials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

// NI of a grade, worked out independently with 30-digit arithmetic: Br[G] / (0.4 pi).
struct GradeCase {
    const char* name;
    double br;  // T
    double ni;  // A/cm toward +z
};

const GradeCase kGrades[] = {
    {"N35", 1.195, 9509.5078497407463122},
    {"N42", 1.305, 10384.860036746170659},
    {"N52", 1.455, 11578.522109935385677},
    {"N42SH", 1.305, 10384.860036746170659},
    {"N33UH", 1.155, 9191.1979635569556407},
    {"SmCo 1:5 (18)", 0.875, 6963.0287602704209399},
    {"SmCo 2:17 (30)", 1.09, 8673.9443985082957994},
    {"Ferrite Y30", 0.38, 3023.9439187460113796},
    {"Bonded NdFeB, compression", 0.65, 5172.5356504865984125},
};

TEST(Materials, GradeGivesItsNominalRemanenceAndNIWithTheSignOfTheDirection)
{
    for (const GradeCase& g : kGrades) {
        SCOPED_TRACE(g.name);
        const Material* m = FindMaterial(g.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Br, g.br);
        EXPECT_NEAR(NIOfRemanence(m->Br, Direction::PlusZ), g.ni, 1e-12 * g.ni);
        EXPECT_EQ(NIOfRemanence(m->Br, Direction::MinusZ), -NIOfRemanence(m->Br, Direction::PlusZ));
    }
    // The README's worked example: 1.2 T is NI 9549.3 A/cm.
    EXPECT_NEAR(NIOfRemanence(1.2, Direction::PlusZ), 9549.2965855137201461, 1e-9);
    EXPECT_EQ(FindMaterial(kCustomMaterial), nullptr);
    EXPECT_EQ(FindMaterial("n42"), nullptr);
}

TEST(Materials, EveryGradeIsNamedOnceAndItsRemanenceIsInItsFamilysRange)
{
    // Ranges of the families' published grades: a value outside is a typing slip in the table.
    struct Range {
        const char* prefix;
        double lo, hi;
    };
    const Range ranges[] = {{"Sintered NdFeB", 1.0, 1.5},
                            {"Samarium cobalt 1:5", 0.8, 1.0},
                            {"Samarium cobalt 2:17", 0.95, 1.2},
                            {"Hard ferrite", 0.2, 0.47},
                            {"Bonded NdFeB", 0.4, 0.8}};
    std::set<std::string> names, families;
    for (const Material& m : Materials()) {
        SCOPED_TRACE(std::string(m.Name));
        EXPECT_TRUE(names.insert(std::string(m.Name)).second);
        EXPECT_NE(m.Name, kCustomMaterial);
        EXPECT_GT(m.MaxTemperature, 0);
        bool inFamily = false;
        for (const Range& r : ranges) {
            if (std::string(m.Family).rfind(r.prefix, 0) == 0) {
                inFamily = true;
                EXPECT_GE(m.Br, r.lo);
                EXPECT_LE(m.Br, r.hi);
                families.insert(r.prefix);
            }
        }
        EXPECT_TRUE(inFamily);
    }
    EXPECT_EQ(families.size(), std::size(ranges));
    for (const char* grade : {"N35", "N38", "N40", "N42", "N45", "N48", "N50", "N52"})
        EXPECT_NE(FindMaterial(grade), nullptr) << grade;
}

TEST(Materials, AnNIReadBackShowsTheRemanenceAndGradeItWasMadeFrom)
{
    for (const Material& m : Materials()) {
        SCOPED_TRACE(std::string(m.Name));
        for (Direction d : {Direction::PlusZ, Direction::MinusZ}) {
            const double ni = NIOfRemanence(m.Br, d);
            EXPECT_EQ(DirectionOfNI(ni), d);
            EXPECT_EQ(RemanenceOfNI(ni), m.Br);  // exactly the typed value
            const Material* found = MaterialOfNI(ni);
            ASSERT_NE(found, nullptr);
            // Grades of equal remanence are one NI: the first of them is shown.
            EXPECT_EQ(found->Br, m.Br);
            EXPECT_LE(found, &m);
        }
    }
    // Typed remanences come back as typed.
    for (double br : {1.2, 0.1, 1.23456789, 2.5e-7, 0.0})
        EXPECT_EQ(RemanenceOfNI(NIOfRemanence(br, Direction::MinusZ)), br) << br;
    // A hand-written NI that no short remanence gives: shown to 15 digits, no grade.
    EXPECT_NEAR(RemanenceOfNI(9550), 1.2000883936, 1e-10);
    EXPECT_EQ(MaterialOfNI(9550), nullptr);
    // The sign bit decides the direction, so -0 stays -z through a file.
    EXPECT_EQ(DirectionOfNI(-0.0), Direction::MinusZ);
    EXPECT_EQ(DirectionOfNI(0.0), Direction::PlusZ);
}

}  // namespace
