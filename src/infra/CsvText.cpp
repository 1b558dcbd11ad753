#include "infra/CsvText.h"

#include <charconv>

namespace {

void Append(std::string& text, double v)
{
    char buffer[32];
    // Adding 0 turns -0 into +0 and leaves every other value as it is.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v + 0.0).ptr;
    text.append(buffer, end);
}

}  // namespace

std::string ShortestNumber(double v)
{
    std::string text;
    Append(text, v);
    return text;
}

void AppendCsvRow(std::string& text, std::initializer_list<double> values)
{
    bool first = true;
    for (double v : values) {
        if (!first)
            text += ',';
        Append(text, v);
        first = false;
    }
    text += '\n';
}
