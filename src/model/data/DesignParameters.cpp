/*
 * Checks parameter names, evaluates arithmetic text with muParser and splits name=value settings.
 * The constructor loads the parameters into one parser as constants, and each Evaluate reuses that
 * parser with new text. A definition that fails is stored rather than thrown, and makes every
 * later Evaluate return false. Evaluate reports through its error string, which
 * ParseParameterSetting turns into an InputError.
 */
#include "model/data/DesignParameters.h"

#include "model/data/InputError.h"

#include <muParser.h>

#include <cctype>
#include <cmath>

bool IsParameterName(const std::string& name)
{
    // The cast is needed because isalpha is undefined for a negative char, which a non-ASCII byte
    // can be.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

struct ExpressionEvaluator::Impl {
    mu::Parser Parser;
    std::string Known;
    std::string Refused;  // why a parameter could not be defined, said by every evaluation
};

ExpressionEvaluator::ExpressionEvaluator(const ParameterList& parameters) : m_impl(new Impl)
{
    // The parser's own constants carry fewer digits than a double holds.
    m_impl->Parser.DefineConst("_pi", 3.14159265358979323846);
    m_impl->Parser.DefineConst("_e", 2.71828182845904523536);
    for (const auto& [name, value] : parameters) {
        // A constant, not a variable: an expression cannot assign to it. The parser refuses some
        // names (over 100 characters long, say): the expressions then say so.
        try {
            m_impl->Parser.DefineConst(name, value);
        } catch (const mu::Parser::exception_type& e) {
            // Keeps the first refusal; the loop still goes on to the remaining parameters.
            if (m_impl->Refused.empty())
                m_impl->Refused = "the parameter \"" + name + "\" cannot be used: " + e.GetMsg();
        }
        m_impl->Known += (m_impl->Known.empty() ? "" : ", ") + name;
    }
}

ExpressionEvaluator::~ExpressionEvaluator() { delete m_impl; }

bool ExpressionEvaluator::Evaluate(const std::string& text, double& value, std::string& error) const
{
    if (!m_impl->Refused.empty()) {
        error = m_impl->Refused;
        return false;
    }
    try {
        // Changes the parser inside a const method: constness stops at the m_impl pointer.
        m_impl->Parser.SetExpr(text);
        value = m_impl->Parser.Eval();
    } catch (const mu::Parser::exception_type& e) {
        if (e.GetCode() == mu::ecUNASSIGNABLE_TOKEN)
            error = "unknown name \"" + e.GetToken() + "\" in \"" + text + "\" (" +
                    (m_impl->Known.empty() ? std::string("the file has no [parameters]")
                                           : "parameters: " + m_impl->Known) +
                    ")";
        else
            error = "bad expression \"" + text + "\": " + e.GetMsg();
        return false;
    }
    // Eval can return infinity without throwing, as when 1e308*10 overflows. By then value is
    // overwritten, so it is meaningful only on true.
    if (!std::isfinite(value)) {
        error = "the expression \"" + text + "\" is not a finite number";
        return false;
    }
    return true;
}

std::pair<std::string, double> ParseParameterSetting(const std::string& text, const std::string& what)
{
    // Splits at the first '=', so "a=b=2" gives the name "a" and the expression "b=2".
    const auto eq = text.find('=');
    auto trim = [](std::string s) {
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
            s.pop_back();
        std::size_t i = 0;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        return s.substr(i);
    };
    if (eq == std::string::npos)
        throw InputError(what + ": expected name=value, found \"" + text + "\"");
    const std::string name = trim(text.substr(0, eq));
    // Also refuses an empty name, as in "=3".
    if (!IsParameterName(name))
        throw InputError(what + ": \"" + name + "\" is not a parameter name");
    double value = 0;
    std::string error;
    // With no parameters defined, "gap = 2*3" gives {"gap", 6}, but a setting cannot refer to
    // another one.
    if (!ExpressionEvaluator({}).Evaluate(text.substr(eq + 1), value, error))
        throw InputError(what + ": " + name + ": " + error);
    return {name, value};
}
