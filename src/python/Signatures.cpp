#include "Signatures.h"

#include <Python.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace morvant_python {

namespace {

// The parameters between the first "(" and its ")" split at the commas outside brackets and
// quotes, and the position after the ")"; none when the text is not a call.
std::optional<std::pair<std::vector<std::string>, std::size_t>> SplitParameters(const std::string& text,
                                                                                std::size_t open)
{
    std::vector<std::string> params;
    std::string current;
    int depth = 0;
    char quote = 0;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            current += c;
            if (c == '\\' && i + 1 < text.size())
                current += text[++i];
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if ((c == ')' || c == ']' || c == '}') && depth > 0)
            --depth;
        else if (c == ')') {
            if (!current.empty() || !params.empty())
                params.push_back(current);
            return std::make_pair(params, i + 1);
        } else if (c == ',' && depth == 0) {
            params.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    return std::nullopt;
}

std::string Trim(const std::string& s)
{
    const auto a = s.find_first_not_of(' ');
    const auto b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// "r: object" -> "r"; "b_unit: str = 'T'" -> "b_unit='T'". A method's self stays "self", not
// "$self": pybind11's functions have a __self__ (their record), so inspect would take "$self" as
// bound already and drop it, and a bound method's first argument besides.
std::string Parameter(const std::string& text)
{
    const std::string p = Trim(text);
    const auto eq = p.find(" = ");
    const std::string head = p.substr(0, eq);
    const std::string name = Trim(head.substr(0, head.find(':')));
    return eq == std::string::npos ? name : name + "=" + Trim(p.substr(eq + 3));
}

// The docstring with a readable signature first, or none when its first line is not one.
std::optional<std::string> Signed(const std::string& name, const std::string& doc)
{
    if (doc.compare(0, name.size() + 1, name + "(") != 0)
        return std::nullopt;
    const auto split = SplitParameters(doc, name.size());
    if (!split)
        return std::nullopt;
    const auto& [params, after] = *split;
    std::string signature = name + "(";
    for (std::size_t i = 0; i < params.size(); ++i)
        signature += (i ? ", " : "") + Parameter(params[i]);
    signature += ")";
    // The rest of pybind11's first line (" -> type") goes; the docstring follows it.
    std::size_t body = doc.find('\n', after);
    body = body == std::string::npos ? doc.size() : body;
    while (body < doc.size() && doc[body] == '\n')
        ++body;
    return signature + "\n--\n\n" + doc.substr(body);
}

void Sign(const py::handle& function, const py::object& signatureOf)
{
    if (!PyCFunction_Check(function.ptr()))
        return;
    auto* f = reinterpret_cast<PyCFunctionObject*>(function.ptr());
    if (!f->m_ml || !f->m_ml->ml_doc || !f->m_ml->ml_name)
        return;
    const std::string old = f->m_ml->ml_doc;
    const auto doc = Signed(f->m_ml->ml_name, old);
    if (!doc)
        return;
    // pybind11 frees the docstring with std::free, as it allocated it.
    char* const before = const_cast<char*>(f->m_ml->ml_doc);
    f->m_ml->ml_doc = strdup(doc->c_str());
    try {
        signatureOf(function);
        std::free(before);
    } catch (const py::error_already_set&) {
        std::free(const_cast<char*>(f->m_ml->ml_doc));
        f->m_ml->ml_doc = before;
    }
}

}  // namespace

void AddTextSignatures(py::module_& m)
{
    const py::object signatureOf = py::module_::import("inspect").attr("signature");
    for (const auto& item : m.attr("__dict__").cast<py::dict>()) {
        const py::handle value = item.second;
        if (PyCFunction_Check(value.ptr())) {
            Sign(value, signatureOf);
        } else if (PyType_Check(value.ptr())) {
            for (const auto& member : value.attr("__dict__").cast<py::dict>()) {
                const py::handle v = member.second;
                if (PyInstanceMethod_Check(v.ptr()))
                    Sign(PyInstanceMethod_GET_FUNCTION(v.ptr()), signatureOf);
                else if (py::isinstance(v, py::module_::import("builtins").attr("staticmethod")))
                    Sign(v.attr("__func__"), signatureOf);
            }
        }
    }
}

}  // namespace morvant_python
