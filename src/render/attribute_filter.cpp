/*
 * Settles the final value of one attribute, or its removal, which an empty optional stands for.
 * filter_attribute picks the rule by name: class, href and the src of an img each go to a helper,
 * id gets its prefix on the spot, and other values pass through unchanged. Ids and "#" links take
 * the same prefix, so links inside a document still meet their targets.
 */
#include "render/attribute_filter.hpp"

#include <array>

#include "render/url_check.hpp"

namespace scriptory {

namespace {

constexpr std::array<std::string_view, 14> kAllowedClasses = {
    "anchor",
    "footnotes",
    "footnote-ref",
    "footnote-backref",
    "task-list-item",
    "contains-task-list",
    "task-list-item-checkbox",
    "markdown-alert",
    "markdown-alert-note",
    "markdown-alert-tip",
    "markdown-alert-important",
    "markdown-alert-warning",
    "markdown-alert-caution",
    "markdown-alert-title",
};

bool is_class_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Folds only `value`, so `prefix` must be given in lower case: "DATA:x" matches "data:", but
// nothing would match a prefix with capitals.
bool starts_with_ascii_case_insensitive(std::string_view value, std::string_view prefix) {
    if (value.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = value[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Names are joined again by single spaces. When none is allowed the attribute goes, rather than
// staying as an empty class.
std::optional<std::string> filter_class_value(std::string_view value) {
    std::string kept;
    for (std::string_view name : filter_classes(value)) {
        if (!kept.empty()) kept += ' ';
        kept += name;
    }
    if (kept.empty()) return std::nullopt;
    return kept;
}

std::optional<std::string> filter_href(std::string_view value) {
    // "#intro" becomes "#u-intro"; a bare "#" is too short for this branch and comes back
    // unchanged.
    if (value.size() >= 2 && value[0] == '#') {
        std::string linked = "#";
        linked += kIdPrefix;
        linked += value.substr(1);
        return linked;
    }
    // Read as the browser reads it, so tabs or leading spaces cannot hide the scheme.
    if (starts_with_ascii_case_insensitive(browser_url_form(value), "data:")) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> filter_image_source(const ImageMode& mode, std::string_view value) {
    if (mode.kind == ImageMode::Kind::Embed) {
        auto path = resolve_image_path(value, mode.base);
        if (path) {
            if (auto data_url = embed_image(*path)) return data_url;
        }
        // An image that cannot be resolved or embedded keeps its source as written, unlike the
        // local case below, which removes it.
        return std::string(value);
    }
    // "//host/a.png" has no scheme yet names a host, so it is ruled out by itself; "pics/a.png"
    // counts as local.
    bool local = value.starts_with("file://") || (!value.starts_with("//") && !has_url_scheme(value));
    if (local) {
        auto path = resolve_image_path(value, mode.base);
        if (!path) return std::nullopt;
        return mdfile_url(*path);
    }
    // Data URLs pass even when remote images are off; other sources that are not local then lose
    // their src.
    if (mode.remote || starts_with_ascii_case_insensitive(value, "data:")) return std::string(value);
    return std::nullopt;
}

}  // namespace

bool is_allowed_class(std::string_view name) {
    if (name.size() >= 3 && name.starts_with("hl-")) return true;
    for (std::string_view allowed : kAllowedClasses) {
        if (name == allowed) return true;
    }
    return false;
}

// The views point into `value`, which must outlive the result. Repeated names are kept.
std::vector<std::string_view> filter_classes(std::string_view value) {
    std::vector<std::string_view> kept;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && is_class_space(value[i])) ++i;
        std::size_t start = i;
        while (i < value.size() && !is_class_space(value[i])) ++i;
        // Trailing white space leaves an empty last name, which the check below skips.
        std::string_view name = value.substr(start, i - start);
        if (!name.empty() && is_allowed_class(name)) kept.push_back(name);
    }
    return kept;
}

std::optional<std::string> filter_attribute(const ImageMode& mode, std::string_view element,
                                            std::string_view attribute, std::string_view value) {
    if (attribute == "class") return filter_class_value(value);
    if (attribute == "id") {
        std::string id(kIdPrefix);
        id += value;
        return id;
    }
    if (attribute == "href") return filter_href(value);
    if (element == "img" && attribute == "src") return filter_image_source(mode, value);
    return std::string(value);
}

}  // namespace scriptory
