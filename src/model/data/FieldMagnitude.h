#pragma once
// |B| of a sample: sqrt(Br^2 + Bz^2) as the files have always held it, and std::hypot only where
// the squares overflow (a component above about 1.3e154), so that a finite field never gets an
// infinite magnitude.

#include <cmath>

inline double FieldMagnitude(double br, double bz)
{
    const double plain = std::sqrt(br * br + bz * bz);
    return std::isinf(plain) ? std::hypot(br, bz) : plain;
}
