/*
 * Rewrites a content policy so that its script-src lists 'self' and the given hashes. The policy
 * is taken apart at semicolons, script-src is extended by with_hashes, and the other directives
 * are copied in order, joined again by "; ". A policy without script-src gets one at the end.
 */
#include "platform/content_policy.hpp"

#include <vector>

namespace scriptory {

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        // A run of spaces gives no empty words.
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::string with_hashes(std::string_view directive, std::span<const std::string_view> hashes) {
    auto words = split_words(directive);
    bool has_self = false;
    // Word 0 is the directive's name, so the search starts at 1.
    for (std::size_t i = 1; i < words.size(); ++i) has_self |= words[i] == "'self'";
    std::string out(directive);
    // With one hash H, "script-src https:" becomes "script-src https: 'self' H", while a directive
    // that already has 'self' gains only H.
    if (!has_self) out += " 'self'";
    for (std::string_view hash : hashes) {
        out += ' ';
        out += hash;
    }
    return out;
}

}  // namespace

std::string policy_with_script_hashes(std::string_view policy,
                                      std::span<const std::string_view> hashes) {
    std::string out;
    bool found_script_src = false;
    std::size_t at = 0;
    while (at <= policy.size()) {
        std::size_t end = policy.find(';', at);
        if (end == std::string_view::npos) end = policy.size();
        std::string_view directive = trim(policy.substr(at, end - at));
        // After the last directive this steps past the policy's size, which ends the loop.
        at = end + 1;
        // A trailing or doubled semicolon leaves an empty directive. Skipping it also guarantees
        // that words.front() below has a word to read.
        if (directive.empty()) continue;
        if (!out.empty()) out += "; ";
        auto words = split_words(directive);
        if (words.front() == "script-src") {
            found_script_src = true;
            out += with_hashes(directive, hashes);
        } else {
            out += directive;
        }
    }
    // Without script-src, browsers take the script rules from default-src, where the hashes would
    // be missing.
    if (!found_script_src) {
        if (!out.empty()) out += "; ";
        out += with_hashes("script-src", hashes);
    }
    return out;
}

}  // namespace scriptory
