#include "platform/bridge_request.hpp"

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

Result<Json> parse_call_arguments(std::string_view name, std::string_view body) {
    if (body.empty()) return Json::object();
    Json args = Json::parse(body, nullptr, false);
    if (args.is_discarded())
        return Result<Json>::failure("аргументы команды " + std::string(name) +
                                     " не в формате JSON");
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
