#pragma once
// Reads white-space-separated tokens from a text file and knows the line each token stands on,
// so that a bad value can be reported as "file:line: ...". Line breaks carry no other meaning.

#include <fstream>
#include <string>

class TokenReader {
public:
    // Opens the file; throws InputError naming the file and the reason when it cannot.
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_in.is_open(); }

    // The next token; false at the end of the file (Line() is then the last line).
    bool Next(std::string& token);
    int Line() const { return m_tokenLine; }
    const std::string& FileName() const { return m_path; }

    // Typed reads. `what` names the value in messages, e.g. "coil 2, Rmax".
    // A real is an integer or decimal token with an optional exponent; an int is a signed
    // whole number token. Anything else, and the end of the file, throws InputError.
    double ReadDouble(const std::string& what);
    int ReadInt(const std::string& what);

    // "file:line: what: message"
    [[noreturn]] void Fail(const std::string& what, const std::string& message) const;

private:
    std::ifstream m_in;
    std::string m_path;
    int m_line = 1;       // line of the next unread character
    int m_tokenLine = 1;  // line of the last token read (or of the end of the file)
    int m_lastTokenLine = 0;
};

// Strict number parsing shared by every reader of user text. True when the whole text is a
// number of that kind; a real must also be finite.
bool ParseReal(const std::string& text, double& value);
bool ParseInt(const std::string& text, int& value);

// A token as a message shows it: in double quotes, control characters replaced, long ones cut.
std::string QuoteToken(const std::string& token);
