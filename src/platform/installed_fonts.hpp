#pragma once
// Whether the web engine could choose a font for a family name on this machine. It asks
// fontconfig as the engine's font manager does: a match counts only when its family is the
// name itself or one that the configuration binds to it strongly; the default fallbacks that
// the configuration appends to every name (weakly) do not count.
#include <string>

namespace scriptory {

// True when some style (regular, bold or italic) of `family` resolves to an installed font.
// Uses fontconfig's current configuration.
bool family_resolves(const std::string& family);

}  // namespace scriptory
