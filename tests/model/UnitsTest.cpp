/*
 * Checks unit conversions and unit names against literal values: gauss to each field unit and
 * back, labels to units and back, and lengths both through metres and directly between two units.
 * The tests share no state, so they can run in any order.
 */
#include "model/data/Units.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Units, FieldConversionsFromGaussAndBack)
{
    struct Case {
        FieldUnit unit;
        double gauss, value;
    };
    const Case cases[] = {
        {FieldUnit::Tesla, 10000, 1},
        {FieldUnit::Tesla, 1, 1e-4},
        {FieldUnit::Tesla, -13050, -1.305},
        {FieldUnit::Millitesla, 10, 1},
        {FieldUnit::Millitesla, 3761.25, 376.125},
        {FieldUnit::Gauss, 544.453, 544.453},
        {FieldUnit::Kilogauss, 12000, 12},
        {FieldUnit::Kilogauss, 0.5, 5e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Label(c.unit)) + " " + std::to_string(c.gauss));
        EXPECT_DOUBLE_EQ(FromGauss(c.gauss, c.unit), c.value);
        EXPECT_DOUBLE_EQ(ToGauss(c.value, c.unit), c.gauss);
    }
    // Powers of ten divide exactly: 1 G is the double nearest 1e-4 T.
    EXPECT_EQ(FromGauss(1, FieldUnit::Tesla), 1e-4);
    // 1000 is exact in a double, so the division rounds once and lands on the literal's own
    // double; a product with a rounded 1e-3 would round twice.
    EXPECT_EQ(FromGauss(3, FieldUnit::Kilogauss), 3e-3);
}

TEST(Units, LabelsNameEachUnitAndReadBack)
{
    const char* lengths[] = {"mm", "cm", "m", "in"};
    const char* fields[] = {"T", "mT", "G", "kG"};
    // The i-th label belongs to the i-th unit, so the order of kLengthUnits and kFieldUnits is
    // checked too.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Label(kLengthUnits[i]), lengths[i]);
        EXPECT_EQ(ParseLengthUnit(lengths[i]), kLengthUnits[i]);
        EXPECT_EQ(Label(kFieldUnits[i]), fields[i]);
        EXPECT_EQ(ParseFieldUnit(fields[i]), kFieldUnits[i]);
    }
    // Case counts and spaces are not trimmed: "MT" is not mT and "G " is not G. A length's "cm" is
    // no field unit either.
    for (const char* bad : {"", "t", "MT", "gauss", "kg", "G ", "cm"})
        EXPECT_FALSE(ParseFieldUnit(bad).has_value()) << bad;
    for (const char* bad : {"", "CM", "inch", "km", "T"})
        EXPECT_FALSE(ParseLengthUnit(bad).has_value()) << bad;
    // The defaults are the README's: centimetres and gauss.
    EXPECT_EQ(Units{}, (Units{LengthUnit::Centimetre, FieldUnit::Gauss}));
}

TEST(Units, LengthScalesInMetres)
{
    EXPECT_EQ(MetresPer(LengthUnit::Millimetre), 1e-3);
    EXPECT_EQ(MetresPer(LengthUnit::Centimetre), 1e-2);
    EXPECT_EQ(MetresPer(LengthUnit::Metre), 1.0);
    EXPECT_EQ(MetresPer(LengthUnit::Inch), 0.0254);
}

TEST(Units, LengthScaleBetweenUnitsIsExactWhereItCanBe)
{
    // The first unit is the one converted from: a length in cm times 10 is in mm. The comparison
    // is exact, so a factor one bit off fails.
    EXPECT_EQ(LengthScale(LengthUnit::Centimetre, LengthUnit::Millimetre), 10.0);
    EXPECT_EQ(LengthScale(LengthUnit::Millimetre, LengthUnit::Centimetre), 0.1);
    EXPECT_EQ(LengthScale(LengthUnit::Metre, LengthUnit::Millimetre), 1000.0);
    EXPECT_EQ(LengthScale(LengthUnit::Inch, LengthUnit::Millimetre), 25.4);
    for (LengthUnit u : kLengthUnits)
        EXPECT_EQ(LengthScale(u, u), 1.0);
}

}  // namespace
