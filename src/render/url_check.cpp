/*
 * Decides whether a URL value may stay by reducing it to the form a browser reads and examining
 * that form, not the raw text. A value without a scheme passes at once; one with a longer scheme
 * than a single letter must have it in a fixed list. For http, https and ftp the authority after
 * the slashes must also parse. No mutable state is shared between calls.
 */
#include "render/url_check.hpp"

#include <algorithm>
#include <array>

namespace scriptory {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Entries must be lower case, since the scheme is lowered before the lookup. A size above the
// number of entries would add empty schemes.
constexpr std::array<std::string_view, 27> kAllowedSchemes = {
    "bitcoin", "data", "file", "ftp", "ftps", "geo", "http", "https", "im", "irc", "ircs", "magnet", "mailto", "mms",
    "mx", "news", "nntp", "openpgp4fpr", "sip", "sms", "smsto", "ssh", "tel", "url", "webcal", "wtai", "xmpp",
};

// Schemes whose URLs must carry a host that parses (the browser's special schemes).
bool needs_host(std::string_view scheme) { return scheme == "http" || scheme == "https" || scheme == "ftp"; }

bool is_forbidden_host_char(char c) {
    switch (c) {
        case '\0': case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<': case '>':
        case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            // The cast keeps bytes from 0x80 up, as in UTF-8 host names, from turning negative
            // where char is signed and counting as controls.
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    }
}

// The authority of a special URL: optional user information, a host and an optional port.
bool is_valid_authority(std::string_view authority) {
    // The last '@' ends the user information, so "a@b@host" leaves "host".
    std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority, port;
    if (!authority.empty() && authority[0] == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        for (char c : authority.substr(1, close - 1)) {
            if (!(is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'f') || c == ':' || c == '.')) return false;
        }
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            // Only a port may follow the bracket: "[::1]:80" passes, "[::1]80" does not.
            if (after[0] != ':') return false;
            port = after.substr(1);
        }
    } else {
        std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (host.empty() || std::any_of(host.begin(), host.end(), is_forbidden_host_char)) return false;
    }
    // At most five characters, all digits, so std::stoul below can neither throw nor overflow;
    // "65536" gets past here and fails the range. An empty port, as in "host:", passes.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), is_digit)) return false;
    return port.empty() || std::stoul(std::string(port)) <= 65535;
}

}  // namespace

std::string browser_url_form(std::string_view value) {
    auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!value.empty() && trimmed(value.front())) value.remove_prefix(1);
    while (!value.empty() && trimmed(value.back())) value.remove_suffix(1);
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    }
    return out;
}

bool is_allowed_url(std::string_view value) {
    // In this form a scheme split by a line feed, "java" then "script:x", is joined and fails the
    // list.
    std::string url = browser_url_form(value);
    std::size_t colon = url.find(':');
    if (colon == std::string::npos || !is_alpha(url[0])) return true;
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        char c = url[i];
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return true;  // no scheme: a path
        scheme += lower(c);
    }
    if (scheme.size() == 1) return true;  // a drive letter
    if (std::find(kAllowedSchemes.begin(), kAllowedSchemes.end(), scheme) == kAllowedSchemes.end()) return false;
    if (!needs_host(scheme)) return true;
    std::string_view rest = std::string_view(url).substr(colon + 1);
    while (!rest.empty() && (rest[0] == '/' || rest[0] == '\\')) rest.remove_prefix(1);
    return is_valid_authority(rest.substr(0, rest.find_first_of("/\\?#")));
}

}  // namespace scriptory
