#include "infra/OutputFormat.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstddef>

namespace {

// Powers of ten that a double holds exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// v as %.5g into `out` (room for 16 characters), or 0 where this shortcut cannot be sure of the
// rounding. The files hold hundreds of thousands of numbers, and the library's exact formatting
// with a precision takes longer than computing a field value. Here one correctly rounded scaling
// by an exact power of ten gives the five significant digits; its error (below 1e-11 of the
// unit in the fifth digit) matters only when the value lies that close to halfway between two
// roundings, and those values (exact ties included) go to the library.
std::size_t FormatG5(double v, char* out)
{
    if (!std::isfinite(v))
        return 0;
    char* p = out;
    if (std::signbit(v))
        *p++ = '-';
    const double a = std::fabs(v);
    if (a == 0) {
        *p++ = '0';
        return static_cast<std::size_t>(p - out);
    }
    // The decimal exponent from the binary one (78913 / 2^18 is log10(2) within 2e-7): right
    // or one too small; the loop below puts it right. Subnormal numbers go to the library.
    const auto biased = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7ff);
    if (biased == 0)
        return 0;
    int e = ((biased - 1023) * 78913) >> 18;
    double x = 0;
    for (int attempt = 0;; ++attempt) {
        const int k = 4 - e;
        if (attempt == 3 || k > 22 || k < -22)
            return 0;
        x = k >= 0 ? a * kPow10[k] : a / kPow10[-k];
        if (x < 10000)
            --e;
        else if (x >= 100000)
            ++e;
        else
            break;
    }
    const double whole = std::floor(x), frac = x - whole;
    if (std::fabs(frac - 0.5) < 1e-6)
        return 0;
    long n = static_cast<long>(whole) + (frac > 0.5 ? 1 : 0);
    if (n == 100000) {
        n = 10000;
        ++e;
    }
    char d[5];
    for (int i = 4; i >= 0; --i) {
        d[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    int last = 4;  // the last digit kept: %g drops trailing zeros
    while (last > 0 && d[last] == '0')
        --last;
    if (e >= -4 && e < 5) {
        if (e >= 0) {
            for (int i = 0; i <= e; ++i)
                *p++ = d[i];
            if (last > e) {
                *p++ = '.';
                for (int i = e + 1; i <= last; ++i)
                    *p++ = d[i];
            }
        } else {
            *p++ = '0';
            *p++ = '.';
            for (int i = 0; i < -e - 1; ++i)
                *p++ = '0';
            for (int i = 0; i <= last; ++i)
                *p++ = d[i];
        }
    } else {
        *p++ = d[0];
        if (last > 0) {
            *p++ = '.';
            for (int i = 1; i <= last; ++i)
                *p++ = d[i];
        }
        *p++ = 'e';
        *p++ = e < 0 ? '-' : '+';
        const int m = e < 0 ? -e : e;
        if (m >= 100)
            *p++ = static_cast<char>('0' + m / 100);
        *p++ = static_cast<char>('0' + m / 10 % 10);
        *p++ = static_cast<char>('0' + m % 10);
    }
    return static_cast<std::size_t>(p - out);
}

}  // namespace

std::string FormatGeneral(double v, int precision)
{
    char buf[64];
    if (precision == 5) {
        const std::size_t n = FormatG5(v, buf);
        if (n > 0)
            return std::string(buf, n);
    }
    // to_chars with a precision is defined as printf's %.*g in the C locale.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    return std::string(buf, res.ptr);
}

void AppendField(std::string& line, std::string_view text, int width, bool separate)
{
    const auto w = static_cast<std::size_t>(width > 0 ? width : 0);
    if (text.size() < w)
        line.append(w - text.size(), ' ');
    else if (separate)
        line += ' ';
    line += text;
}

void AppendNumber(std::string& line, double v, int width, bool separate)
{
    char buf[64];
    std::size_t n = FormatG5(v, buf);
    if (n == 0)
        n = static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 5).ptr - buf);
    AppendField(line, std::string_view(buf, n), width, separate);
}
