#pragma once
// Reading a line-ending style from JSON: "lf" or "crlf" exactly, or an object whose only key is
// one of them with the value null.
#include "commands/eol.hpp"
#include "commands/page_contract.hpp"
#include "commands/result.hpp"

namespace scriptory {

// The style, or the reader's text for a name that is not a style or a value of the wrong type.
Result<Eol> eol_from_json(const Json& value);

}  // namespace scriptory
