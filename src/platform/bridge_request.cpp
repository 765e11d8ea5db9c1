#include "platform/bridge_request.hpp"

#include <charconv>

#include "commands/utf8.hpp"
#include "platform/asset_serving.hpp"

namespace scriptory {

bool is_page_origin(std::optional<std::string_view> origin) {
    return origin && *origin == kPageOrigin;
}

std::string foreign_origin_text(std::optional<std::string_view> origin) {
    if (!origin) return "вызов отклонён: запрос без источника";
    return "вызов отклонён: чужой источник " + std::string(*origin);
}

std::optional<BridgeTarget> bridge_target(std::string_view url_path) {
    std::string decoded = percent_decode(url_path);
    std::string_view path = decoded;
    if (!path.starts_with('/')) return std::nullopt;
    path.remove_prefix(1);
    BridgeTarget target;
    if (path.starts_with("window/")) {
        target.kind = BridgeTarget::Kind::Window;
        path.remove_prefix(7);
    }
    if (path.empty() || path.find('/') != std::string_view::npos) return std::nullopt;
    target.name = path;
    return target;
}

std::optional<std::uint64_t> query_number(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
            std::string_view digits = pair.substr(name.size() + 1);
            std::uint64_t number = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            if (error == std::errc() && end == digits.data() + digits.size()) return number;
            return std::nullopt;
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

namespace {

const std::string kLongText("\0", 1);

// The page's calls are a few levels deep; the walk below refuses deeper ones before the stack
// runs out (the JSON reader itself reads any depth).
constexpr int kMaxArgumentDepth = 64;

// Puts the long texts of `rest` in place of their stand-ins in `value`, in order; false when a
// stand-in asks for more than is left.
bool put_long_texts(Json& value, std::string_view& rest, int depth = 0) {
    if (value.is_object() && value.size() == 1 && value.contains(kLongText)) {
        const Json& units = value[kLongText];
        if (!units.is_number_unsigned()) return false;
        auto bytes = bytes_of_utf16_units(rest, units.get<std::uint64_t>());
        if (!bytes) return false;
        value = std::string(rest.substr(0, *bytes));
        rest.remove_prefix(*bytes);
        return true;
    }
    if (value.is_structured()) {
        if (depth == kMaxArgumentDepth) return false;
        for (auto& item : value)
            if (!put_long_texts(item, rest, depth + 1)) return false;
    }
    return true;
}

}  // namespace

Result<Json> parse_call_arguments(std::string_view name, std::string_view body,
                                  std::optional<std::uint64_t> json_units) {
    auto failed = [&] {
        return Result<Json>::failure("аргументы команды " + std::string(name) + " не в формате JSON");
    };
    if (body.empty() && !json_units) return Json::object();
    std::string_view json = body;
    std::string_view rest;
    if (json_units) {
        auto bytes = bytes_of_utf16_units(body, *json_units);
        if (!bytes) return failed();
        json = body.substr(0, *bytes);
        rest = body.substr(*bytes);
    }
    Json args = Json::parse(json, nullptr, false);
    if (args.is_discarded()) return failed();
    // The JSON reader checks its own strings; the long texts skipped it, and every text the
    // commands get (and may write into JSON again) is UTF-8.
    if (json_units && (!is_valid_utf8(rest) || !put_long_texts(args, rest) || !rest.empty())) return failed();
    return args;
}

SchemeAnswer bridge_answer(const Answer& answer) {
    SchemeAnswer out;
    out.headers.emplace_back("Access-Control-Allow-Origin", kPageOrigin);
    if (answer.ok() && answer.value().is_string()) {
        // A text (a rendered preview runs to tens of megabytes) travels as itself: nothing to
        // escape here and nothing for the page to read as JSON. The status tells it from a failure.
        out.content_type = "text/plain; charset=utf-8";
        out.body = answer.value().get_ref<const std::string&>();
    } else if (answer.ok()) {
        out.content_type = "application/json";
        out.body = json_text(answer.value());
    } else {
        out.status = 400;
        out.content_type = "text/plain; charset=utf-8";
        out.body = answer.error();
    }
    return out;
}

}  // namespace scriptory
