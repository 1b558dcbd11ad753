#pragma once
// The parameters of a design file: a [parameters] table of named numbers, and any number of the
// design written as an arithmetic expression of them (z = ["gap", "gap + height"]). Expressions
// are arithmetic and the usual math functions alone (sin, sqrt, min, _pi, ...): nothing else runs.

#include <map>
#include <string>
#include <utility>
#include <vector>

// Parameter values by name, in the order they are listed (a design file's table: by name).
using ParameterList = std::vector<std::pair<std::string, double>>;
// Values given for some of a design's parameters (--set name=value, with_params).
using ParameterValues = std::map<std::string, double>;

// Whether `name` can name a parameter: a letter or '_' then letters, digits and '_'.
bool IsParameterName(const std::string& name);

// Evaluates expressions over one set of parameter values. Not shared between threads.
class ExpressionEvaluator {
public:
    explicit ExpressionEvaluator(const ParameterList& parameters);
    ~ExpressionEvaluator();
    ExpressionEvaluator(const ExpressionEvaluator&) = delete;
    ExpressionEvaluator& operator=(const ExpressionEvaluator&) = delete;
    // The value of `text`; false with `error` saying what is wrong ("unknown name \"x\"
    // (parameters: a, b)", a syntax error) otherwise, or when the value is not finite.
    bool Evaluate(const std::string& text, double& value, std::string& error) const;

private:
    struct Impl;
    Impl* m_impl;
};

// "name=value" (the value a number or an expression of no parameters) as --set gives it;
// InputError naming `what` otherwise.
std::pair<std::string, double> ParseParameterSetting(const std::string& text, const std::string& what);
