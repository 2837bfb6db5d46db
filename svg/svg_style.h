// The part of CSS that decides whether an element of a drawing shows: declarations ("fill:
// none; stroke: red") and a style sheet's rules with element, class and id selectors (and
// their compounds and comma lists). Rules with other selectors are left aside.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

using StyleDeclarations = std::vector<std::pair<std::string, std::string>>;

// "a: b; c: d" as (name, value) pairs in order, names in lower case, "!important" dropped.
StyleDeclarations ReadDeclarations(const std::string& text);

class StyleSheet {
public:
    // Adds the rules of one <style> element's text (comments and at-rules skipped).
    void Add(const std::string& css);
    // The declarations of every rule that matches an element, in cascade order (lower
    // specificity first, then order of appearance): later ones win.
    StyleDeclarations Match(const std::string& element, const std::string& id,
                            const std::string& classes) const;
    bool empty() const { return rules_.empty(); }

private:
    struct Selector {
        std::string element;  // empty or "*": any
        std::string id;
        std::vector<std::string> classes;
        int specificity = 0;
    };
    struct Rule {
        Selector selector;
        std::size_t order = 0;
        StyleDeclarations declarations;
    };
    static bool Parse(const std::string& text, Selector& selector);
    std::vector<Rule> rules_;
};
