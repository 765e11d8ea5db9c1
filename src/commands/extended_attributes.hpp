#pragma once
// The extended attributes of a file (tags and comments that file managers keep there, access
// control lists): a save writes a new file, which would start without them.
#include <string>

namespace scriptory {

// Sets every extended attribute of the file at `from` on the open file `to`, as far as the
// system allows; an attribute that cannot be read or set is left out without a word.
void copy_extended_attributes(const std::string& from, int to);

}  // namespace scriptory
