#pragma once
// The page's content security policy: the configured text and the header served with every
// HTML asset, which adds the script assets' hashes to script-src.
#include <span>
#include <string>
#include <string_view>

namespace scriptory {

// Only the page's own scripts, own and inline styles, images from the page, data URLs, https
// and the local-image scheme, and connections only to the command bridge.
inline constexpr std::string_view kConfiguredPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: https: mdfile: mdfile://localhost; font-src 'self' data:; "
    "connect-src ipc: ipc://localhost; object-src 'none'; base-uri 'none'; form-action 'none'";

// Splits the policy into directives, gives script-src 'self' when it lacks it and appends the
// hashes to it (a script-src is added when there is none), and joins the directives again.
std::string policy_with_script_hashes(std::string_view policy,
                                      std::span<const std::string_view> hashes);

}  // namespace scriptory
