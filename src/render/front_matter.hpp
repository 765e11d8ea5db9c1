#pragma once
#include <string>

namespace scriptory {

// Front matter: a first line (after an optional byte-order mark) of exactly "---", up to and
// including the next line of exactly "---" (also when it ends the text). Its bytes become
// spaces, line breaks kept, so it renders nothing and the lines after it keep their numbers.
// Without a closing line nothing changes.
void blank_front_matter(std::string& text);

}  // namespace scriptory
