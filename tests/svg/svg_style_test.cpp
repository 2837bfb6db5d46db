/*
 * Tests the style parsing: ReadDeclarations turns a style attribute into ordered property and
 * value pairs, and a StyleSheet filled by Add returns from Match the declarations that fit an
 * element's name, id and classes.
 */
#include "svg/svg_style.h"

#include <gtest/gtest.h>

namespace {

TEST(SvgStyle, ReadsDeclarationsInOrder) {
    // The expected list shows names lower-cased and trimmed, with "!important", the comment, the
    // entry without a colon and the one with an empty value all dropped.
    const StyleDeclarations declared =
        ReadDeclarations(" Fill : none ; stroke:red !important;/* a comment */;bad; x: ");
    EXPECT_EQ(declared, (StyleDeclarations{{"fill", "none"}, {"stroke", "red"}}));
}

TEST(SvgStyle, MatchesElementClassAndIdSelectorsBySpecificity) {
    StyleSheet sheet;
    // The pink, white and x declarations never appear below, so descendant, @media and
    // pseudo-class rules match nothing here.
    sheet.Add(
        "/* sheet */ #one { stroke: blue } .cut.thin { stroke: green } .cut { fill: none; "
        "stroke: red } path, rect { stroke: black } * { fill: gray }"
        " g path { fill: pink } @media print { path { stroke: white } } a:hover { fill: x }");
    // Lower specificity first, so that the last declaration of a property wins.
    EXPECT_EQ(sheet.Match("path", "one", "cut thin"), (StyleDeclarations{{"fill", "gray"},
                                                                         {"stroke", "black"},
                                                                         {"fill", "none"},
                                                                         {"stroke", "red"},
                                                                         {"stroke", "green"},
                                                                         {"stroke", "blue"}}));
    // Only "thin" is given, so neither ".cut" nor ".cut.thin" applies.
    EXPECT_EQ(sheet.Match("rect", "", "thin"),
              (StyleDeclarations{{"fill", "gray"}, {"stroke", "black"}}));
    // No named selector fits, so only the universal rule is left.
    EXPECT_EQ(sheet.Match("circle", "", ""), (StyleDeclarations{{"fill", "gray"}}));
}

}  // namespace
