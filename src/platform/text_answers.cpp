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

// Texts are compared a block at a time with memcmp, which is many times faster than comparing
// byte by byte, and only the block that differs byte by byte.
constexpr std::size_t kCompareBlock = 4096;

std::size_t common_head(std::string_view a, std::string_view b) {
    std::size_t limit = std::min(a.size(), b.size());
    std::size_t n = 0;
    while (n + kCompareBlock <= limit && std::memcmp(a.data() + n, b.data() + n, kCompareBlock) == 0) n += kCompareBlock;
    while (n < limit && a[n] == b[n]) n++;
    // Back to the start of a sequence in both texts.
    auto inside = [](std::string_view t, std::size_t at) { return at < t.size() && continues(t[at]); };
    while (n > 0 && (inside(a, n) || inside(b, n))) n--;
    return n;
}

std::size_t common_tail(std::string_view a, std::string_view b, std::size_t limit) {
    auto same_back = [&](std::size_t from, std::size_t count) {
        return std::memcmp(a.data() + a.size() - from - count, b.data() + b.size() - from - count, count) == 0;
    };
    std::size_t n = 0;
    while (n + kCompareBlock <= limit && same_back(n, kCompareBlock)) n += kCompareBlock;
    while (n < limit && a[a.size() - n - 1] == b[b.size() - n - 1]) n++;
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

SchemeAnswer TextAnswers::reply(std::string_view command, std::optional<std::uint64_t> held, Answer answer) {
    if (!answer.ok() || !answer.value().is_string()) return bridge_answer(answer);
    if (answer.value().get_ref<const std::string&>().size() < kKeptTextBytes) {
        forget(command);
        return bridge_answer(answer);
    }
    // The answer is taken over as the kept text, not copied: it runs to tens of megabytes.
    Json value = std::move(answer).take_value();
    auto text = std::make_shared<const std::string>(std::move(value.get_ref<std::string&>()));
    std::lock_guard lock(mutex_);
    auto it = kept_.find(command);
    std::optional<TextChange> change;
    if (it != kept_.end() && held && *held == it->second.number) change = text_change(*it->second.text, *text);
    // The page counts what it keeps in UTF-16 code units of what it decoded; an invalid byte
    // would make the two counts differ. The unchanged head and tail are bytes of the kept text,
    // which was valid, cut where sequences start: only the middle can hold one.
    std::string_view middle = *text;
    if (change) middle = middle.substr(change->head_bytes, text->size() - change->head_bytes - change->tail_bytes);
    if (!is_valid_utf8(middle)) {
        if (it != kept_.end()) kept_.erase(it);
        return bridge_answer(Answer::success(Json(*text)));
    }
    SchemeAnswer out;
    out.headers.emplace_back("Access-Control-Allow-Origin", kPageOrigin);
    out.headers.emplace_back("Access-Control-Expose-Headers", std::string(kTextHeader) + ", " + kChangeHeader);
    out.content_type = "text/plain; charset=utf-8";
    out.body = middle;
    if (change)
        out.headers.emplace_back(kChangeHeader, std::to_string(change->head_units) + " " +
                                                    std::to_string(change->tail_units));
    Kept now{++last_number_, std::move(text)};
    out.headers.emplace_back(kTextHeader, std::to_string(now.number));
    if (it != kept_.end()) it->second = std::move(now);
    else kept_.emplace(std::string(command), std::move(now));
    return out;
}

// The page drops its held text at an answer that is not kept: so does the bridge, and a document
// closed or swapped for a small one leaves no megabytes behind.
void TextAnswers::forget(std::string_view command) {
    std::lock_guard lock(mutex_);
    if (auto it = kept_.find(command); it != kept_.end()) kept_.erase(it);
}

}  // namespace scriptory
