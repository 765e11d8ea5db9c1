/*
 * Decides whether a family name leads to an installed font by letting fontconfig match it and then
 * checking which family came back. FcFontMatch picks the nearest font it has even for an unknown
 * name, so a match alone proves nothing. Each style gets its own pattern, which is substituted,
 * reduced to the families it may stand for, and compared with the matched font. Where fontconfig
 * cannot be asked, the family counts as present.
 */
#include "platform/installed_fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <strings.h>
#include <vector>

namespace scriptory {

namespace {

struct PatternFree {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

struct Style {
    int weight;
    int slant;
};

// The families a match may have: the name and everything up to the last strongly bound
// family after substitution. When nothing is bound strongly, every family counts, as the
// engine then keeps the whole list.
std::vector<std::string> accepted_families(FcPattern* pattern) {
    std::vector<std::string> families;
    std::vector<bool> strong;
    FcPatternIter iter;
    if (!FcPatternFindIter(pattern, &iter, FC_FAMILY)) return families;
    int count = FcPatternIterValueCount(pattern, &iter);
    for (int id = 0; id < count; ++id) {
        FcValue value;
        FcValueBinding binding = FcValueBindingWeak;
        if (FcPatternIterGetValue(pattern, &iter, id, &value, &binding) != FcResultMatch) continue;
        if (value.type != FcTypeString) continue;
        // Both vectors grow together, after the skips, so that strong[i] describes families[i].
        families.emplace_back(reinterpret_cast<const char*>(value.u.s));
        strong.push_back(binding != FcValueBindingWeak);
    }
    std::size_t keep = families.size();
    // With A strong, B weak, C strong and D weak, the scan from the end stops at C and keep
    // becomes 3: weak B stays because it stands before C, and D goes.
    for (std::size_t i = families.size(); i-- > 0;) {
        if (strong[i]) {
            keep = i + 1;
            break;
        }
    }
    families.resize(keep);
    return families;
}

bool resolves_in_style(const std::string& family, Style style) {
    Pattern pattern(FcPatternCreate());
    if (!pattern) return true;  // cannot tell: keep the family
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, style.weight);
    FcPatternAddInteger(pattern.get(), FC_SLANT, style.slant);
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return true;
    FcDefaultSubstitute(pattern.get());
    // Taken after substitution, since before it the pattern holds just the name itself and no
    // family bound by the configuration.
    std::vector<std::string> accepted = accepted_families(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match) return false;
    FcChar8* name = nullptr;
    // A font may carry several family names, so each is tried until fontconfig reports no further
    // value.
    for (int id = 0; FcPatternGetString(match.get(), FC_FAMILY, id, &name) == FcResultMatch; ++id) {
        for (const std::string& candidate : accepted) {
            if (strcasecmp(candidate.c_str(), reinterpret_cast<const char*>(name)) == 0) return true;
        }
    }
    return false;
}

}  // namespace

bool family_resolves(const std::string& family) {
    if (!FcInit()) return true;  // without fontconfig nothing is known to be missing
    for (Style style : {Style{FC_WEIGHT_REGULAR, FC_SLANT_ROMAN}, Style{FC_WEIGHT_BOLD, FC_SLANT_ROMAN},
                        Style{FC_WEIGHT_REGULAR, FC_SLANT_ITALIC}}) {
        if (resolves_in_style(family, style)) return true;
    }
    return false;
}

}  // namespace scriptory
