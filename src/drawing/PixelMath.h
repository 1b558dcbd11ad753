#pragma once
// Every computed coordinate becomes an int here: truncation toward zero, as the pictures are
// defined, with what is not finite or beyond the int range clamped (a direct conversion of
// such a double is undefined behaviour).

#include <climits>
#include <cmath>

inline int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}
