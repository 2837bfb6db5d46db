/*
 * Reads the CSS held by a drawing's style attributes and <style> elements. Declaration lists
 * become ordered (name, value) pairs. Style sheet text becomes rules with simple selectors, which
 * Match later filters for one element and orders by specificity. Add and ReadDeclarations both
 * strip comments first, so a comment never splits a name or hides a semicolon. Rules sit in rules_
 * in order of appearance, and Match relies on that order to break ties.
 */
#include "svg/svg_style.h"

#include <algorithm>

#include "svg/svg_path.h"

namespace {

bool IsSpace(char c) { return IsSvgSpace(c); }
std::string Trim(const std::string& text) { return TrimSvgSpace(text); }

// Only ASCII letters are lowered; the bytes of multi-byte UTF-8 characters pass unchanged.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Bytes from 0x80 up count as name characters, so UTF-8 class and id names stay whole.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

std::string WithoutComments(const std::string& css) {
    std::string out;
    out.reserve(css.size());
    for (std::size_t i = 0; i < css.size(); ++i) {
        if (css.compare(i, 2, "/*") == 0) {
            const std::size_t end = css.find("*/", i + 2);
            if (end == std::string::npos) break;
            i = end + 1;
            out += ' ';
        } else {
            out += css[i];
        }
    }
    return out;
}

// The classes of a class attribute, split at white space.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsSpace(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

}  // namespace

StyleDeclarations ReadDeclarations(const std::string& text) {
    StyleDeclarations out;
    const std::string clean = WithoutComments(text);
    std::size_t start = 0;
    while (start < clean.size()) {
        std::size_t end = clean.find(';', start);
        if (end == std::string::npos) end = clean.size();
        const std::string item = clean.substr(start, end - start);
        start = end + 1;
        // Items without a colon, such as the empty one after a trailing semicolon, are skipped;
        // only the first colon splits, so later colons stay in the value.
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = Lower(Trim(item.substr(0, colon)));
        std::string value = Trim(item.substr(colon + 1));
        // Everything from the first '!' is dropped: "red !important" gives "red".
        const std::size_t bang = value.find('!');
        if (bang != std::string::npos) value = Trim(value.substr(0, bang));
        // A name or value left empty adds nothing, so "fill:" is ignored.
        if (!name.empty() && !value.empty()) out.emplace_back(name, value);
    }
    return out;
}

bool StyleSheet::Parse(const std::string& text, Selector& selector) {
    const std::string s = Trim(text);
    if (s.empty()) return false;
    std::size_t i = 0;
    auto name = [&s, &i]() {
        const std::size_t start = i;
        while (i < s.size() && IsNameChar(s[i])) ++i;
        return s.substr(start, i - start);
    };
    // '*' leaves element empty, which Match takes as any element, and it adds no specificity.
    if (s[0] == '*') {
        ++i;
    } else if (IsNameChar(s[0])) {
        selector.element = name();
        // The weights keep the counts apart: "rect.a.b" gives 1 + 100 + 100 = 201, still below any
        // selector with an id (10000).
        selector.specificity += 1;
    }
    while (i < s.size()) {
        const char c = s[i++];
        const std::string part = name();
        // Each '.' or '#' must be followed by a name, and any other character, a space included,
        // rejects the whole selector, so descendant and attribute selectors never become rules.
        if (part.empty()) return false;
        if (c == '.') {
            selector.classes.push_back(part);
            selector.specificity += 100;
        } else if (c == '#') {
            selector.id = part;
            selector.specificity += 10000;
        } else {
            return false;  // combinators, attributes, pseudo-classes: not read
        }
    }
    return true;
}

void StyleSheet::Add(const std::string& css) {
    const std::string text = WithoutComments(css);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('{', pos);
        if (open == std::string::npos) break;
        const std::string prelude = Trim(text.substr(pos, open - pos));
        // The block's end, counting nested blocks (at-rules hold rules of their own).
        std::size_t close = open + 1;
        int depth = 1;
        // close ends one past the '}' that brings depth back to 0: for "a{fill:red}" open is 1 and
        // close 11, so the body is the 8 characters "fill:red". An unclosed block leaves close at
        // the text's end with depth above 0, and the +1 keeps its last character.
        for (; close < text.size() && depth > 0; ++close) {
            if (text[close] == '{') ++depth;
            if (text[close] == '}') --depth;
        }
        const std::string body = text.substr(open + 1, close - open - 2 + (depth > 0 ? 1 : 0));
        pos = close;
        // At-rules and blocks without a selector are skipped whole, nested blocks included,
        // because pos already stands past them.
        if (prelude.empty() || prelude[0] == '@') continue;
        const StyleDeclarations declarations = ReadDeclarations(body);
        std::size_t from = 0;
        // Each selector of a comma list becomes its own rule with a copy of the declarations; an
        // empty piece, as after a trailing comma, fails Parse and adds nothing.
        while (from <= prelude.size()) {
            std::size_t comma = prelude.find(',', from);
            if (comma == std::string::npos) comma = prelude.size();
            Rule rule;
            if (Parse(prelude.substr(from, comma - from), rule.selector)) {
                rule.order = rules_.size();
                rule.declarations = declarations;
                rules_.push_back(std::move(rule));
            }
            from = comma + 1;
        }
    }
}

StyleDeclarations StyleSheet::Match(const std::string& element, const std::string& id,
                                    const std::string& classes) const {
    if (rules_.empty()) return {};
    const std::vector<std::string> own = Words(classes);
    std::vector<const Rule*> matched;
    for (const Rule& rule : rules_) {
        const Selector& s = rule.selector;
        // Element and id compare exactly, case included; an empty field in the selector matches
        // any element.
        if (!s.element.empty() && s.element != element) continue;
        if (!s.id.empty() && s.id != id) continue;
        bool all = true;
        for (const std::string& c : s.classes)
            all = all && std::find(own.begin(), own.end(), c) != own.end();
        if (all) matched.push_back(&rule);
    }
    // stable_sort keeps equal specificities in order of appearance, so a caller applying the
    // result first to last lets later declarations win.
    std::stable_sort(matched.begin(), matched.end(), [](const Rule* a, const Rule* b) {
        return a->selector.specificity < b->selector.specificity;
    });
    StyleDeclarations out;
    for (const Rule* rule : matched)
        out.insert(out.end(), rule->declarations.begin(), rule->declarations.end());
    return out;
}
