#pragma once
// Patterns that only look ahead at a line's start over several alternatives, `^(?=A|B|C)`, as the
// grammars write them to see what kind of line follows. Such a look-ahead succeeds with its first
// alternative that matches, so each alternative can be searched on its own, in order, and one that
// needs a byte the line lacks need not be searched at all.
#include <string>
#include <string_view>
#include <vector>

namespace scriptory::syntax {

struct LookaheadAlternative {
    // The whole pattern with every other alternative made to fail (with as many empty groups in
    // its place): groups numbered alike, and a match only where this alternative matches.
    std::string pattern;
    // This alternative alone, under the pattern's leading flags, to read its needs from.
    std::string alone;
};

// One entry per alternative, in order; empty when the pattern is not of that form (or is written
// in a way this reading does not follow).
std::vector<LookaheadAlternative> split_line_start_lookahead(std::string_view pattern);

}  // namespace scriptory::syntax
