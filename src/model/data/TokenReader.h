#pragma once
// Reads white-space-separated tokens from a text file and knows the line each token stands on,
// so that a bad value can be reported as "file:line: ...". Line breaks carry no other meaning.

#include <istream>
#include <string>

class TokenReader {
public:
    // Reads `in` (which must outlive the reader); `name` is the file name messages show.
    // `firstLine` is the line `in` starts on and `lastTokenLine` the line of the last token read
    // before it (0 for none), so a reader can go on where another one stopped.
    TokenReader(std::istream& in, std::string name, long long firstLine = 1, long long lastTokenLine = 0);

    // The next token; false at the end of the file (Line() is then the last line).
    bool Next(std::string& token);
    // Lines are counted in 64 bits: a file may hold more than 2^31 line breaks.
    long long Line() const { return m_tokenLine; }
    // The line of the next unread character, and of the last token read (0 for none).
    long long NextLine() const { return m_line; }
    long long LastTokenLine() const { return m_lastTokenLine; }
    const std::string& FileName() const { return m_path; }

    // Typed reads. `what` names the value in messages, e.g. "coil 2, Rmax".
    // A real is an integer or decimal token with an optional exponent; an int is a signed
    // whole number token. Anything else, and the end of the file, throws InputError.
    double ReadDouble(const std::string& what);
    int ReadInt(const std::string& what);

    // "file:line: what: message"
    [[noreturn]] void Fail(const std::string& what, const std::string& message) const;

private:
    std::istream& m_in;
    std::string m_path;
    long long m_line = 1;       // line of the next unread character
    long long m_tokenLine = 1;  // line of the last token read (or of the end of the file)
    long long m_lastTokenLine = 0;
};

// Strict number parsing shared by every reader of user text. True when the whole text is a
// number of that kind; a real must also be finite.
bool ParseReal(const std::string& text, double& value);
bool ParseInt(const std::string& text, int& value);

// A token as a message shows it: in double quotes, control characters replaced, long ones cut.
std::string QuoteToken(const std::string& token);
