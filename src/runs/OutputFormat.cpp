/*
 * Formats numbers to a given precision and appends them to a record line, right-aligned in their
 * column.
 */
#include "runs/OutputFormat.h"

#include <charconv>

std::string FormatGeneral(double v, int precision)
{
    // to_chars with a precision is defined as printf's %.*g in the C locale.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    return std::string(buf, res.ptr);
}

void AppendField(std::string& line, std::string_view text, int width, bool separate)
{
    const auto w = static_cast<std::size_t>(width > 0 ? width : 0);
    // In width 6, "12.5" gets two spaces before it; a text of six or more characters gets one
    // space if separate is set.
    if (text.size() < w)
        line.append(w - text.size(), ' ');
    else if (separate)
        line += ' ';
    line += text;
}

void AppendNumber(std::string& line, double v, int width, bool separate)
{
    AppendField(line, FormatGeneral(v, 5), width, separate);
}
