#pragma once
// What the command bridge decides about a request before anything runs: who may call, what is
// called, and the arguments.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/page_contract.hpp"
#include "commands/result.hpp"
#include "platform/asset_serving.hpp"

namespace scriptory {

inline constexpr std::string_view kBridgeScheme = "ipc";

// Only the page's own origin may call; a request without an Origin header is refused too.
bool is_page_origin(std::optional<std::string_view> origin);
std::string foreign_origin_text(std::optional<std::string_view> origin);

struct BridgeTarget {
    enum class Kind { Command, Window };
    Kind kind = Kind::Command;
    std::string name;
    bool operator==(const BridgeTarget&) const = default;
};

// "/<command>" names a page command, "/window/<operation>" one of the window operations;
// none for an empty name or a path of any other shape.
std::optional<BridgeTarget> bridge_target(std::string_view url_path);

// An answer as the bridge's reply: JSON on success, the plain failure text with status 400.
SchemeAnswer bridge_answer(const Answer& answer);

// The number given to `name` in a call's query ("render?base=12&json=40"); none when absent or
// not a number.
std::optional<std::uint64_t> query_number(std::string_view query, std::string_view name);

// The request body as the command's arguments: one JSON value, keys in the page's order; an
// empty body means no arguments (an empty record). With `json_units`, the JSON is only the body's
// first that many UTF-16 code units, and long texts among the arguments follow it as themselves:
// each {"\u0000": n} in the JSON stands for the next n code units of the rest, in the JSON's order.
Result<Json> parse_call_arguments(std::string_view name, std::string_view body,
                                  std::optional<std::uint64_t> json_units = std::nullopt);

}  // namespace scriptory
