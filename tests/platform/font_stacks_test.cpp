#include "platform/font_stacks.hpp"

#include <gtest/gtest.h>

#include <set>

#include "platform/asset_table.hpp"

namespace scriptory {
namespace {

using Entries = std::vector<std::string>;

// Entries keep their quotes, which later tell a family name from a generic keyword. Spaces around
// an entry and empty entries are dropped.
TEST(FontStacks, EntriesSplitAtCommasOutsideQuotes) {
    EXPECT_EQ(font_stack_entries(R"(-apple-system, "SF Pro Text",system-ui ,  sans-serif)"),
              (Entries{"-apple-system", "\"SF Pro Text\"", "system-ui", "sans-serif"}));
    EXPECT_EQ(font_stack_entries(R"("Odd, Name", 'Other', mono)"), (Entries{"\"Odd, Name\"", "'Other'", "mono"}));
    EXPECT_EQ(font_stack_entries(" , a,,b , "), (Entries{"a", "b"}));
    EXPECT_EQ(font_stack_entries(""), Entries{});
}

// In CSS a quoted "sans-serif" is an ordinary family name, so the quotes decide. Keywords match in
// any case, and family_name strips outer spaces and quotes.
TEST(FontStacks, GenericKeywordsAreKnownUnquotedOnly) {
    for (const char* generic : {"serif", "sans-serif", "monospace", "system-ui", "ui-monospace", "Sans-Serif"})
        EXPECT_TRUE(is_generic_family(generic)) << generic;
    for (const char* named : {"\"sans-serif\"", "'monospace'", "-apple-system", "BlinkMacSystemFont", "Menlo"})
        EXPECT_FALSE(is_generic_family(named)) << named;
    EXPECT_EQ(family_name("\"SF Pro Text\""), "SF Pro Text");
    EXPECT_EQ(family_name(" 'Segoe UI' "), "Segoe UI");
    EXPECT_EQ(family_name("BlinkMacSystemFont"), "BlinkMacSystemFont");
}

TEST(FontStacks, DeclarationValueIsFoundByItsWholeName) {
    // "--ui-size" comes before "--ui" to catch a match on a prefix. There is a space before the
    // colon of "--ui", "--mono" ends at the brace without a semicolon, and var(--ui) is a use, not
    // a declaration.
    const char* css = ":root{--ui-size: 3px; --ui : a, \"b\" ;\n  --mono: m}\n.x { font: var(--ui); }";
    EXPECT_EQ(custom_property_value(css, "--ui"), "a, \"b\"");
    EXPECT_EQ(custom_property_value(css, "--mono"), "m");
    EXPECT_EQ(custom_property_value(css, "--ui-size"), "3px");
    EXPECT_EQ(custom_property_value(css, "--md-font"), std::nullopt);
    // Here the name is only the end of a longer one, so it does not count.
    EXPECT_EQ(custom_property_value("x{a--ui: q}", "--ui"), std::nullopt);
}

TEST(FontStacks, SheetLeavesOutOnlyNamedFamiliesThatDoNotResolve) {
    std::vector<FontStack> stacks = {
        {"--ui", {"-apple-system", "\"SF Pro Text\"", "\"Segoe UI\"", "system-ui", "sans-serif"}},
        {"--mono", {"\"SF Mono\"", "\"Liberation Mono\"", "monospace"}},
        {"--kept", {"\"Segoe UI\"", "serif"}},
    };
    std::set<std::string> installed = {"Segoe UI", "Liberation Mono"};
    std::vector<std::string> asked;
    // The lookup records each question, so the test can check which names were asked about, in
    // what order and how often.
    auto resolves = [&](const std::string& name) {
        asked.push_back(name);
        return installed.count(name) > 0;
    };
    // "--ui" loses its first two entries and "--mono" its first. "--kept" loses nothing and so
    // gets no line. The !important lets these values win over the page's own declarations whatever
    // the order of the sheets.
    EXPECT_EQ(absent_families_sheet(stacks, resolves),
              ":root {\n"
              "  --ui: \"Segoe UI\", system-ui, sans-serif !important;\n"
              "  --mono: \"Liberation Mono\", monospace !important;\n"
              "}\n");
    // Generic keywords are the engine's own: never asked about, never left out. A name in two
    // stacks is asked about once.
    EXPECT_EQ(asked, (std::vector<std::string>{"-apple-system", "SF Pro Text", "Segoe UI", "SF Mono", "Liberation Mono"}));
}

TEST(FontStacks, NothingLeftOutGivesNoSheetAndAStackOfMissingNamesStaysWhole) {
    // With no family found, "--ui" still has its generic keyword, but "--mono" would be left
    // empty, so it is not overridden at all.
    std::vector<FontStack> stacks = {{"--ui", {"\"A\"", "sans-serif"}}, {"--mono", {"\"B\"", "\"C\""}}};
    EXPECT_EQ(absent_families_sheet(stacks, [](const std::string&) { return true; }), "");
    EXPECT_EQ(absent_families_sheet(stacks, [](const std::string&) { return false; }),
              ":root {\n  --ui: sans-serif !important;\n}\n");
}

TEST(FontStacks, ThePackedStylesheetsHoldAllFourStacks) {
    const PackedAssetTable& table = packed_asset_table();
    // A missing asset or one that fails to unpack gives an empty text, so the trouble shows up as
    // a failed check on the stacks below and not as a crash.
    auto text = [&](std::string_view key) {
        const PackedAsset* asset = find_packed_asset(table, {key});
        return asset ? unpack_asset(*asset).value_or("") : std::string();
    };
    auto stacks = page_font_stacks(text("/app.css"), text("/markdown.css"));
    // The checks below index the stacks by position, so a wrong count has to end the test here.
    ASSERT_EQ(stacks.size(), 4u);
    EXPECT_EQ(stacks[0].property, "--ui");
    EXPECT_EQ(stacks[0].families.back(), "sans-serif");
    EXPECT_EQ(stacks[1].property, "--mono");
    EXPECT_EQ(stacks[1].families.back(), "monospace");
    EXPECT_EQ(stacks[2].property, "--md-font");
    EXPECT_EQ(stacks[3].property, "--md-mono");
    for (const FontStack& stack : stacks) EXPECT_GE(stack.families.size(), 3u) << stack.property;
}

}  // namespace
}  // namespace scriptory
