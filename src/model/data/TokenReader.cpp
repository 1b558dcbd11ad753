/*
 * Splits a stream of user text into tokens and turns them into strictly checked numbers. Next
 * consumes the stream character by character and keeps the line count; ReadDouble and ReadInt hand
 * its token to ParseReal or ParseInt, and a refusal goes to Fail, which throws an InputError. Fail
 * takes its line from the latest Next call, so a bad token has to be reported before another one
 * is read.
 */
#include "model/data/TokenReader.h"

#include "model/data/InputError.h"

#include <cerrno>
#include <utility>
#include <cmath>
#include <cstdlib>
#include <cstring>

static bool LooksDecimal(const std::string& t)
{
    // Digits, sign, point and exponent only: no hex, no "inf"/"nan", no thousands separators.
    if (t.empty())
        return false;
    for (char ch : t) {
        // Judges characters, not their order: "1e+" passes here and is refused later, because
        // strtod stops before its end.
        if (!((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == 'e' || ch == 'E'))
            return false;
    }
    return true;
}

TokenReader::TokenReader(std::istream& in, std::string name, long long firstLine, long long lastTokenLine)
    : m_in(in), m_path(std::move(name)), m_line(firstLine), m_tokenLine(firstLine), m_lastTokenLine(lastTokenLine)
{
}

bool TokenReader::Next(std::string& token)
{
    token.clear();
    int c;
    // Skip white space, counting line ends (CR LF, LF and lone CR each count once).
    while ((c = m_in.get()) != EOF) {
        if (c == '\n') {
            ++m_line;
        } else if (c == '\r') {
            ++m_line;
            if (m_in.peek() == '\n')
                m_in.get();
        } else if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
        } else {
            break;
        }
    }
    // If no token was ever read, m_tokenLine keeps the first line.
    if (c == EOF) {
        // "The file ends early" is reported at the last line that held anything.
        if (m_lastTokenLine > 0)
            m_tokenLine = m_lastTokenLine;
        return false;
    }
    m_tokenLine = m_lastTokenLine = m_line;
    do {
        token.push_back(static_cast<char>(c));
        // Peeking leaves the delimiter in the stream, so a line end right after the token is
        // counted by the next call, not this one.
        c = m_in.peek();
        if (c == EOF || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
            break;
        m_in.get();
    } while (true);
    return true;
}

void TokenReader::Fail(const std::string& what, const std::string& message) const
{
    throw InputError(m_path + ":" + std::to_string(m_tokenLine) + ": " + what + ": " + message);
}

std::string QuoteToken(const std::string& token)
{
    // Keep the message one readable line even for a long or binary token.
    std::string shown;
    for (char ch : token.substr(0, 40)) {
        // Where char is signed, bytes from 128 up are negative and would pass for control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(ch);
        shown.push_back(u < 32 || u == 127 ? '?' : ch);
    }
    if (token.size() > 40)
        shown += "...";
    return "\"" + shown + "\"";
}

double TokenReader::ReadDouble(const std::string& what)
{
    std::string token;
    if (!Next(token))
        Fail(what, "expected a number, found the end of the file");
    double value = 0;
    if (!ParseReal(token, value)) {
        char* end = nullptr;
        // Converted again just to choose the message: "1e999" is consumed whole but gives
        // infinity, while "1e" is no number at all.
        const double any = std::strtod(token.c_str(), &end);
        if (LooksDecimal(token) && end != token.c_str() && *end == '\0' && !std::isfinite(any))
            Fail(what, "the value is not finite, found " + QuoteToken(token));
        Fail(what, "expected a number, found " + QuoteToken(token));
    }
    return value;
}

int TokenReader::ReadInt(const std::string& what)
{
    std::string token;
    if (!Next(token))
        Fail(what, "expected a whole number, found the end of the file");
    int value = 0;
    if (!ParseInt(token, value))
        Fail(what, "expected a whole number, found " + QuoteToken(token));
    return value;
}

bool ParseReal(const std::string& text, double& value)
{
    if (!LooksDecimal(text))
        return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v))
        return false;
    // Written on success alone, so a refused text leaves the caller's value as it was.
    value = v;  // an underflow to 0 or a denormal is still a number
    return true;
}

bool ParseInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    // strtol would skip leading white space; this loop refuses it. A lone "+" gets through, but
    // then strtol converts nothing and end stays at the start.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (!((ch >= '0' && ch <= '9') || (i == 0 && (ch == '+' || ch == '-'))))
            return false;
    }
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Where long has 64 bits, 3000000000 raises no ERANGE and the comparison with the int range
    // refuses it. The lower limit is written as a difference because 2147483648 does not fit a
    // 32-bit long.
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || v < -2147483647L - 1 || v > 2147483647L)
        return false;
    value = static_cast<int>(v);
    return true;
}
