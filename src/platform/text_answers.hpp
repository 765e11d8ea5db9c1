#pragma once
// Large text answers (a rendered preview runs to megabytes and changes little from one call to
// the next) travel as their change from the command's previous text. The page names the text it
// holds by the number the bridge gave it; when that is still the command's last text, only the
// part between the unchanged start and end is sent, with those two lengths counted in UTF-16
// code units, as the page counts. The answer itself is the same text either way.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "commands/page_contract.hpp"
#include "platform/asset_serving.hpp"

namespace scriptory {

// Texts shorter than this travel whole and are not kept.
inline constexpr std::size_t kKeptTextBytes = 64 * 1024;

// Where two texts differ: the common start and end in bytes, never splitting a UTF-8 sequence
// and never overlapping, and the same two lengths in UTF-16 code units.
struct TextChange {
    std::size_t head_bytes = 0;
    std::size_t tail_bytes = 0;
    std::size_t head_units = 0;
    std::size_t tail_units = 0;
    bool operator==(const TextChange&) const = default;
};
TextChange text_change(std::string_view before, std::string_view after);

// The last large text answer of each command, shared by every call on the bridge.
class TextAnswers {
public:
    // The bridge's reply to a call of `command` whose page holds the kept text `held`: as
    // bridge_answer, except that a large text carries its number in "X-Scriptory-Text" and,
    // when `held` is the command's last text, only its changed middle as the body, with
    // "X-Scriptory-Change" giving the head and tail lengths the page keeps of its text.
    SchemeAnswer reply(std::string_view command, std::optional<std::uint64_t> held, Answer answer);

private:
    void forget(std::string_view command);

    struct Kept {
        std::uint64_t number = 0;
        std::shared_ptr<const std::string> text;
    };
    std::mutex mutex_;
    std::uint64_t last_number_ = 0;
    std::map<std::string, Kept, std::less<>> kept_;
};

}  // namespace scriptory
