#pragma once
// Rewrites a grammar pattern (Oniguruma syntax) as a PCRE2 pattern that finds exactly the same
// matches, for the patterns whose every construct lies in a small set this reader knows to
// mean the same in both engines. Any other construct leaves the pattern to Oniguruma.
#include <optional>
#include <string>
#include <string_view>

namespace scriptory::syntax {

struct Pcre2Text {
    // For compiling with PCRE2_UTF and PCRE2_MULTILINE, newlines being "\n" alone.
    std::string text;
    // The same matches on lines with characters beyond ASCII too. Without this, only lines of
    // ASCII alone may go to PCRE2: the pattern uses something (\w, \b, \s, \d, POSIX classes,
    // case-insensitive parts) that Oniguruma reads by Unicode and PCRE2 by ASCII.
    bool exact_beyond_ascii = true;
};

// How the form reads Oniguruma's Unicode-dependent classes (\w, \b, \s, \d, [:alpha:]):
// Ascii as PCRE2's own, which agree on ASCII lines; Unicode written out in Unicode properties,
// for lines beyond ASCII (slower, and without case-insensitive parts or other POSIX classes).
enum class Reading { Ascii, Unicode };

// The PCRE2 form of `pattern`, or nothing when it uses a construct outside the known set.
std::optional<Pcre2Text> translate_to_pcre2(std::string_view pattern, Reading reading = Reading::Ascii);

}  // namespace scriptory::syntax
