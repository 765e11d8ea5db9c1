/*
 * Checks against the real fontconfig library whether a family name leads to an installed font. No
 * fixed font can be assumed, so the tests first ask fontconfig for a family this machine has and
 * build on that name. The second test makes a configuration with its own aliases current, to tell
 * strong bindings from weak fallbacks. A machine with no fonts fails the tests at their first
 * assertions.
 */
#include "platform/installed_fonts.hpp"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace scriptory {
namespace {

// The machine's own configuration plus a few aliases of the test's, made current for a test.
class ConfigWithAliases {
public:
    // Only the given rules vary; ignore_missing lets the parse succeed on a machine without the
    // system file.
    explicit ConfigWithAliases(const std::string& rules) {
        std::string xml = "<?xml version=\"1.0\"?><fontconfig>"
                          "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>" +
                          rules + "</fontconfig>";
        config_ = FcConfigCreate();
        // The steps run in this order and stop at the first failure, so loaded_ is true only when
        // the configuration has been parsed, has its fonts and is current.
        loaded_ = FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) &&
                  FcConfigBuildFonts(config_) && FcConfigSetCurrent(config_);
    }
    // The configuration stops being the current one before the test gives up its own hold on it,
    // so later font lookups do not go through these aliases.
    ~ConfigWithAliases() {
        FcConfigSetCurrent(nullptr);
        FcConfigDestroy(config_);
    }
    bool loaded() const { return loaded_; }

private:
    FcConfig* config_ = nullptr;
    bool loaded_ = false;
};

// An installed family, as fontconfig names the font it picks for sans-serif.
std::string some_installed_family() {
    // A null configuration means the current one. fontconfig expects both substitutions to be done
    // on a pattern before it is matched.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* family = nullptr;
    std::string name;
    // The family string belongs to the match, so it is copied before the match is destroyed. If
    // nothing matches, the name stays empty and the callers stop on that.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
        name = reinterpret_cast<const char*>(family);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return name;
}

TEST(InstalledFonts, AnInstalledFamilyResolvesAndAnUnknownNameDoesNot) {
    ASSERT_TRUE(FcInit());
    std::string installed = some_installed_family();
    ASSERT_FALSE(installed.empty()) << "no fonts on this machine";
    EXPECT_TRUE(family_resolves(installed));
    std::string lower = installed;
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast to unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(family_resolves(lower)) << "family names match in any case";
    // The configuration gives every name weak fallbacks; a match through them does not count.
    EXPECT_FALSE(family_resolves("Scriptory No Such Family"));
    EXPECT_FALSE(family_resolves("-apple-system"));
}

TEST(InstalledFonts, StrongAliasesCountAndWeakFallbacksDoNot) {
    // The comma operator makes sure the library is initialized first. The name has to be found
    // before the test's aliases become current, since they are built from it.
    std::string installed = (FcInit(), some_installed_family());
    ASSERT_FALSE(installed.empty());
    // In fontconfig, prefer puts a family ahead of the requested name, accept right after it and
    // default at the end. With weak binding, only the place ahead of the name is expected to
    // count.
    ConfigWithAliases config(
        "<alias binding=\"strong\"><family>Scriptory Strong</family><prefer><family>" + installed +
        "</family></prefer></alias>"
        "<alias binding=\"same\"><family>Scriptory Same</family><accept><family>" + installed +
        "</family></accept></alias>"
        // A weak family ahead of the name itself still counts, as the engine keeps everything
        // up to the last strong one.
        "<alias binding=\"weak\"><family>Scriptory Weak Preferred</family><prefer><family>" + installed +
        "</family></prefer></alias>"
        "<alias binding=\"weak\"><family>Scriptory Weak Accepted</family><accept><family>" + installed +
        "</family></accept></alias>"
        "<alias binding=\"weak\"><family>Scriptory Default</family><default><family>" + installed +
        "</family></default></alias>");
    ASSERT_TRUE(config.loaded());
    EXPECT_TRUE(family_resolves("Scriptory Strong"));
    EXPECT_TRUE(family_resolves("Scriptory Same"));
    EXPECT_TRUE(family_resolves("Scriptory Weak Preferred"));
    EXPECT_FALSE(family_resolves("Scriptory Weak Accepted"));
    EXPECT_FALSE(family_resolves("Scriptory Default"));
    EXPECT_FALSE(family_resolves("Scriptory No Such Family"));
}

}  // namespace
}  // namespace scriptory
