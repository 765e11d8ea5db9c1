#include "platform/text_answers.hpp"

#include <algorithm>
#include <cstring>

#include "commands/utf8.hpp"
#include "platform/bridge_request.hpp"

namespace scriptory {

namespace {

constexpr const char* kTextHeader = "X-Scriptory-Text";
constexpr const char* kChangeHeader = "X-Scriptory-Change";

bool continues(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// UTF-16 code units of valid UTF-8: one per sequence, two for a four-byte one.
std::size_t utf16_units(std::string_view bytes) {
    std::size_t units = 0;
    for (unsigned char byte : bytes) units += !continues(byte) + (byte >= 0xF0);
    return units;
}

std::size_t common_head(std::string_view a, std::string_view b) {
    std::size_t limit = std::min(a.size(), b.size());
    std::size_t n = std::mismatch(a.begin(), a.begin() + limit, b.begin()).first - a.begin();
    // Back to the start of a sequence in both texts.
    auto inside = [](std::string_view t, std::size_t at) { return at < t.size() && continues(t[at]); };
    while (n > 0 && (inside(a, n) || inside(b, n))) n--;
    return n;
}

std::size_t common_tail(std::string_view a, std::string_view b, std::size_t limit) {
    std::size_t n = std::mismatch(a.rbegin(), a.rbegin() + limit, b.rbegin()).first - a.rbegin();
    // The kept end starts a sequence (its bytes are the same in both texts).
    while (n > 0 && continues(b[b.size() - n])) n--;
    return n;
}

}  // namespace

TextChange text_change(std::string_view before, std::string_view after) {
    TextChange change;
    change.head_bytes = common_head(before, after);
    change.tail_bytes = common_tail(before, after, std::min(before.size(), after.size()) - change.head_bytes);
    change.head_units = utf16_units(after.substr(0, change.head_bytes));
    change.tail_units = utf16_units(after.substr(after.size() - change.tail_bytes));
    return change;
}

SchemeAnswer TextAnswers::reply(std::string_view command, std::optional<std::uint64_t> held, const Answer& answer) {
    if (!answer.ok() || !answer.value().is_string()) return bridge_answer(answer);
    const auto& text = answer.value().get_ref<const std::string&>();
    // The page counts what it keeps in UTF-16 code units of what it decoded; an invalid byte
    // would make the two counts differ.
    if (text.size() < kKeptTextBytes || !is_valid_utf8(text)) {
        // The page drops its held text at an answer that is not kept: so does the bridge, and a
        // document closed or swapped for a small one leaves no megabytes behind.
        std::lock_guard lock(mutex_);
        if (auto it = kept_.find(command); it != kept_.end()) kept_.erase(it);
        return bridge_answer(answer);
    }
    SchemeAnswer out;
    out.headers.emplace_back("Access-Control-Allow-Origin", kPageOrigin);
    out.headers.emplace_back("Access-Control-Expose-Headers", std::string(kTextHeader) + ", " + kChangeHeader);
    out.content_type = "text/plain; charset=utf-8";
    auto kept = std::make_shared<const std::string>(text);
    std::lock_guard lock(mutex_);
    auto it = kept_.find(command);
    if (it != kept_.end() && held && *held == it->second.number) {
        const std::string& before = *it->second.text;
        TextChange change = text_change(before, text);
        out.body = text.substr(change.head_bytes, text.size() - change.head_bytes - change.tail_bytes);
        out.headers.emplace_back(kChangeHeader, std::to_string(change.head_units) + " " +
                                                    std::to_string(change.tail_units));
    } else {
        out.body = text;
    }
    Kept now{++last_number_, std::move(kept)};
    out.headers.emplace_back(kTextHeader, std::to_string(now.number));
    if (it != kept_.end()) it->second = std::move(now);
    else kept_.emplace(std::string(command), std::move(now));
    return out;
}

}  // namespace scriptory
