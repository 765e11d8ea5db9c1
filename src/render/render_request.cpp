/*
 * Turns the "req" argument into a RenderRequest, taking a list or a record through the same typed
 * readers, so both forms share their checks and messages. The first bad field ends the read
 * through args.fail. Braced initialisation runs left to right, so text is checked before dir, and
 * dir before remoteImages.
 */
#include "render/render_request.hpp"

#include "commands/command_args.hpp"

namespace scriptory {

namespace {

constexpr std::string_view kKey = "req";

struct FieldReader {
    // Held by reference, so a reader must not outlive the arguments it reports to.
    const Args& args;

    [[noreturn]] void wrong_type(std::string_view field, std::string_view expected,
                                 const Json& value) const {
        args.fail(kKey, "поле " + std::string(field) + ": " + std::string(expected) +
                            ", получено: " + json_type_name(value));
    }

    std::string text(std::string_view field, const Json& value) const {
        if (!value.is_string()) wrong_type(field, "ожидалась строка", value);
        return value.get<std::string>();
    }

    // Null and "" both come back as no folder; another type fails.
    std::optional<std::string> folder(std::string_view field, const Json& value) const {
        if (value.is_null()) return std::nullopt;
        if (!value.is_string()) wrong_type(field, "ожидалась строка или null", value);
        return document_folder(value.get<std::string>());
    }

    bool flag(std::string_view field, const Json& value) const {
        if (!value.is_boolean()) wrong_type(field, "ожидалось логическое значение", value);
        return value.get<bool>();
    }
};

}  // namespace

std::optional<std::string> document_folder(std::optional<std::string> dir) {
    if (dir && dir->empty()) return std::nullopt;
    return dir;
}

RenderRequest read_render_request(const Args& args) {
    const Json& req = args.value(kKey);
    FieldReader read{args};
    if (req.is_array()) {
        // The size is checked before any indexing; a list without a folder still needs null in its
        // second place.
        if (req.size() != 3)
            args.fail(kKey, "ожидался список из 3 элементов, получено элементов: " +
                                std::to_string(req.size()));
        return {read.text("text", req[0]), read.folder("dir", req[1]),
                read.flag("remoteImages", req[2])};
    }
    if (!req.is_object())
        args.fail(kKey, "ожидалась запись или список, получено: " + json_type_name(req));
    // Returns a reference into req, so no value is copied; a missing name fails here.
    auto field = [&](std::string_view name) -> const Json& {
        auto it = req.find(std::string(name));
        if (it == req.end()) args.fail(kKey, "нет поля " + std::string(name));
        return *it;
    };
    // Looked up apart from field() because a record may omit dir, which then means the same as
    // null. Names other than the three are ignored.
    auto dir = req.find("dir");
    return {read.text("text", field("text")),
            dir == req.end() ? std::nullopt : read.folder("dir", *dir),
            read.flag("remoteImages", field("remoteImages"))};
}

}  // namespace scriptory
