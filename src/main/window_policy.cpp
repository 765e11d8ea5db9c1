/*
 * Sorts navigations by the scheme and host cut from the address, and holds back a close while
 * there are unsaved changes. An address without a colon yields two empty parts and is therefore
 * refused.
 */
#include "main/window_policy.hpp"

namespace scriptory {

namespace {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct SchemeAndHost {
    std::string scheme;
    std::string host;
};

SchemeAndHost scheme_and_host(std::string_view address) {
    SchemeAndHost parts;
    auto colon = address.find(':');
    if (colon == std::string_view::npos) return parts;
    parts.scheme = ascii_lower(address.substr(0, colon));
    std::string_view rest = address.substr(colon + 1);
    // An address such as "mailto:a@b" has a scheme but no host.
    if (!rest.starts_with("//")) return parts;
    rest.remove_prefix(2);
    // Cutting at the first of these characters keeps an "@" or ":" in the path or query from being
    // taken for part of the host.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // A bracketed IPv6 address has colons of its own, so it is left whole, port included.
    if (!authority.starts_with('[')) authority = authority.substr(0, authority.find(':'));
    parts.host = ascii_lower(authority);
    return parts;
}

}  // namespace

NavigationDecision on_navigation(std::string_view address) {
    auto [scheme, host] = scheme_and_host(address);
    if (scheme == "app" && host == "localhost") return {true, false};
    if (scheme == "http" || scheme == "https" || scheme == "mailto") return {false, true};
    return {false, false};
}

bool allow_close_request(App& app, Shell& shell) {
    // Once quitting is set, the close passes even with unsaved changes, so the page is not asked
    // again.
    if (app.dirty.load() && !app.quitting.load()) {
        shell.emit("confirm-quit", nullptr);
        return false;
    }
    return true;
}

}  // namespace scriptory
