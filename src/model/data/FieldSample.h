#pragma once

// The field at one point: both components and the magnitude.
struct FieldSample {
    double Br = 0;
    double Bz = 0;
    double Bmag = 0;
};
