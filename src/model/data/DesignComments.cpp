#include "model/data/DesignComments.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

enum class LineKind { Blank, Comment, Header, Key, Continuation };

struct Line {
    std::string Text;     // without its end-of-line comment
    std::string Comment;  // the end-of-line comment with the spaces before it, or empty
    LineKind Kind = LineKind::Blank;
    std::string Key;      // a key line's key, a header's table name
};

std::string Trim(std::string_view s)
{
    const std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos)
        return {};
    const std::size_t e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// The lines of a TOML text, classified. A value's brackets are counted outside its strings so
// that an array written over several lines is one key; a '#' outside a string starts a comment.
std::vector<Line> SplitLines(std::string_view text)
{
    std::vector<Line> lines;
    int depth = 0;
    bool inMultiline = false;  // inside a """ or ''' string
    char multilineQuote = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;

        Line line;
        const std::string trimmed = Trim(raw);
        const bool continuation = depth > 0 || inMultiline;
        if (!continuation && trimmed.empty()) {
            line.Kind = LineKind::Blank;
        } else if (!continuation && trimmed[0] == '#') {
            line.Kind = LineKind::Comment;
            line.Text = std::string(raw);
        } else if (!continuation && trimmed[0] == '[') {
            line.Kind = LineKind::Header;
            // The end-of-line comment of a header, if any.
            const std::size_t close = raw.rfind(']');
            const std::size_t hash = raw.find('#', close == std::string_view::npos ? 0 : close);
            std::string_view head = raw;
            if (hash != std::string_view::npos) {
                std::size_t cut = hash;
                while (cut > 0 && (raw[cut - 1] == ' ' || raw[cut - 1] == '\t'))
                    --cut;
                line.Comment = std::string(raw.substr(cut));
                head = raw.substr(0, cut);
            }
            line.Text = std::string(head);
            std::string name = Trim(head);
            while (!name.empty() && (name.front() == '[' || name.front() == ' '))
                name.erase(name.begin());
            while (!name.empty() && (name.back() == ']' || name.back() == ' '))
                name.pop_back();
            line.Key = name;
        } else {
            line.Kind = continuation ? LineKind::Continuation : LineKind::Key;
            if (!continuation)
                line.Key = Trim(raw.substr(0, raw.find('=')));
            // Scan for brackets and a comment outside strings.
            char quote = inMultiline ? multilineQuote : 0;
            bool multi = inMultiline;
            std::size_t commentAt = std::string_view::npos;
            const std::size_t start = continuation ? 0 : raw.find('=');
            for (std::size_t i = start == std::string_view::npos ? raw.size() : start; i < raw.size(); ++i) {
                const char c = raw[i];
                if (quote) {
                    if (c == '\\' && quote == '"') {
                        ++i;
                    } else if (c == quote) {
                        if (!multi) {
                            quote = 0;
                        } else if (raw.substr(i, 3) == std::string(3, quote)) {
                            quote = 0;
                            multi = false;
                            i += 2;
                        }
                    }
                    continue;
                }
                if (c == '"' || c == '\'') {
                    quote = c;
                    multi = raw.substr(i, 3) == std::string(3, c);
                    if (multi)
                        i += 2;
                } else if (c == '[' || c == '{') {
                    ++depth;
                } else if (c == ']' || c == '}') {
                    depth = depth > 0 ? depth - 1 : 0;
                } else if (c == '#') {
                    commentAt = i;
                    break;
                }
            }
            inMultiline = multi && quote;
            multilineQuote = quote;
            if (commentAt != std::string_view::npos && !continuation) {
                std::size_t cut = commentAt;
                while (cut > 0 && (raw[cut - 1] == ' ' || raw[cut - 1] == '\t'))
                    --cut;
                line.Comment = std::string(raw.substr(cut));
                line.Text = std::string(raw.substr(0, cut));
            } else {
                line.Text = std::string(raw);
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

struct Comments {
    std::vector<std::string> Above;  // comment lines (and blank lines between them) above
    std::string AtEnd;               // the end-of-line comment
    bool Empty() const { return Above.empty() && AtEnd.empty(); }
};

// A table of the file: the top level (before any header), a [table] or one of an [[array]].
struct Section {
    std::string Table;  // empty for the top level
    std::size_t Ordinal = 0;  // its place among the sections of its table
    std::optional<std::string> Name;  // the `name = "..."` a part may have
    Comments Header;
    std::vector<std::pair<std::string, Comments>> Keys;  // in file order
    std::vector<std::size_t> Lines;  // indices into the text's lines
};

std::optional<std::string> NameOf(const std::string& text)
{
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    const std::string value = Trim(std::string_view(text).substr(eq + 1));
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
        return std::nullopt;
    std::string name;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value.front() == '"' && value[i] == '\\' && i + 2 < value.size())
            ++i;
        name += value[i];
    }
    return name;
}

struct Parsed {
    std::vector<Line> Lines;
    std::vector<Section> Sections;
    std::vector<std::string> Head;   // the file's opening comment
    std::vector<std::string> Tail;   // comments after the last line of a value
};

Parsed Parse(std::string_view text)
{
    Parsed p;
    p.Lines = SplitLines(text);
    p.Sections.push_back(Section{});
    std::map<std::string, std::size_t> counts;
    std::vector<std::string> pending;  // comment and blank lines waiting for their anchor
    bool seenAnchor = false;
    auto takePending = [&pending] {
        // Blank lines before the first comment belong to the layout, not to the comment.
        std::vector<std::string> above;
        bool started = false;
        for (std::string& l : pending) {
            started = started || !Trim(l).empty();
            if (started)
                above.push_back(std::move(l));
        }
        pending.clear();
        return above;
    };
    for (std::size_t i = 0; i < p.Lines.size(); ++i) {
        const Line& line = p.Lines[i];
        switch (line.Kind) {
        case LineKind::Blank:
        case LineKind::Comment:
            pending.push_back(line.Text);
            break;
        case LineKind::Header: {
            Section s;
            s.Table = line.Key;
            s.Ordinal = counts[line.Key]++;
            std::vector<std::string> above = takePending();
            if (!seenAnchor)
                p.Head = std::move(above);
            else
                s.Header.Above = std::move(above);
            s.Header.AtEnd = line.Comment;
            s.Lines.push_back(i);
            p.Sections.push_back(std::move(s));
            seenAnchor = true;
            break;
        }
        case LineKind::Key: {
            Section& s = p.Sections.back();
            Comments c;
            std::vector<std::string> above = takePending();
            if (!seenAnchor)
                p.Head = std::move(above);
            else
                c.Above = std::move(above);
            c.AtEnd = line.Comment;
            if (line.Key == "name" && !s.Table.empty())
                s.Name = NameOf(line.Text);
            s.Keys.emplace_back(line.Key, std::move(c));
            s.Lines.push_back(i);
            seenAnchor = true;
            break;
        }
        case LineKind::Continuation:
            p.Sections.back().Lines.push_back(i);
            break;
        }
    }
    // Trailing blank lines are layout; the comments among them close the file, one blank line
    // apart from the last value if they were apart.
    while (!pending.empty() && Trim(pending.back()).empty())
        pending.pop_back();
    const bool apart = !pending.empty() && Trim(pending.front()).empty();
    p.Tail = takePending();
    if (apart && !p.Tail.empty())
        p.Tail.insert(p.Tail.begin(), std::string());
    return p;
}

const Comments* FindKey(const Section& s, const std::string& key)
{
    for (const auto& [k, c] : s.Keys)
        if (k == key)
            return &c;
    return nullptr;
}

// For every section of `now`, the section of `before` it continues, if any: the one of the same
// table and name, or else the one in the same place among its table's sections when that one's
// name is not taken by another section.
std::vector<const Section*> MatchSections(const Parsed& before, const Parsed& now)
{
    std::set<std::pair<std::string, std::string>> namesNow;
    for (const Section& s : now.Sections)
        if (s.Name)
            namesNow.insert({s.Table, *s.Name});
    std::vector<const Section*> match(now.Sections.size(), nullptr);
    std::set<const Section*> used;
    for (std::size_t i = 0; i < now.Sections.size(); ++i) {
        const Section& s = now.Sections[i];
        if (!s.Name)
            continue;
        for (const Section& b : before.Sections)
            if (b.Table == s.Table && b.Name == s.Name && !used.count(&b)) {
                match[i] = &b;
                used.insert(&b);
                break;
            }
    }
    for (std::size_t i = 0; i < now.Sections.size(); ++i) {
        if (match[i])
            continue;
        const Section& s = now.Sections[i];
        for (const Section& b : before.Sections)
            if (b.Table == s.Table && b.Ordinal == s.Ordinal && !used.count(&b) &&
                !(b.Name && namesNow.count({b.Table, *b.Name}))) {
                match[i] = &b;
                used.insert(&b);
                break;
            }
    }
    return match;
}

void Append(std::string& out, const std::vector<std::string>& lines)
{
    for (const std::string& l : lines)
        out += l + "\n";
}

}  // namespace

std::string KeepComments(std::string_view original, std::string_view rewritten)
{
    const Parsed before = Parse(original);
    const Parsed now = Parse(rewritten);
    const std::vector<const Section*> match = MatchSections(before, now);

    std::string out;
    Append(out, before.Head);
    Append(out, now.Head);
    for (std::size_t si = 0; si < now.Sections.size(); ++si) {
        const Section& s = now.Sections[si];
        const Section* b = match[si];
        // The blank and comment lines of the rewritten text between its sections, as it has them.
        const std::size_t first = s.Lines.empty() ? now.Lines.size() : s.Lines.front();
        std::size_t gapStart = first;
        while (gapStart > 0 && (now.Lines[gapStart - 1].Kind == LineKind::Blank ||
                                now.Lines[gapStart - 1].Kind == LineKind::Comment))
            --gapStart;
        for (std::size_t i = gapStart; i < first; ++i)
            if (now.Lines[i].Kind == LineKind::Blank)
                out += "\n";
        // Comments of keys this section no longer has go above the first key it did not have
        // (the one that took their place, as an outline takes a rectangle's r and z), or else
        // under its header.
        bool orphansDone = !b;
        std::optional<std::size_t> orphansBefore;
        if (b)
            for (const std::size_t li : s.Lines)
                if (now.Lines[li].Kind == LineKind::Key && !FindKey(*b, now.Lines[li].Key)) {
                    orphansBefore = li;
                    break;
                }
        auto emitOrphans = [&] {
            for (const auto& [key, comments] : b->Keys)
                if (!FindKey(s, key) && !comments.Empty()) {
                    Append(out, comments.Above);
                    if (!comments.AtEnd.empty())
                        out += Trim(comments.AtEnd) + "\n";
                }
            orphansDone = true;
        };
        for (const std::size_t li : s.Lines) {
            const Line& line = now.Lines[li];
            const Comments* c = nullptr;
            if (b)
                c = line.Kind == LineKind::Header ? &b->Header
                    : line.Kind == LineKind::Key  ? FindKey(*b, line.Key)
                                                  : nullptr;
            if (!orphansDone && orphansBefore == li)
                emitOrphans();
            if (c)
                Append(out, c->Above);
            out += line.Text;
            out += line.Comment.empty() && c ? c->AtEnd : line.Comment;
            out += "\n";
            if (!orphansDone && !orphansBefore && li == s.Lines.front())
                emitOrphans();
        }
    }
    Append(out, before.Tail);
    return out;
}
