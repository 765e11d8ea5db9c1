#pragma once
// The texts of the last render requests, held under the names the page gave them, so that the
// next request of a long document can carry only what changed since one of them: the page sends
// the changed middle as the request's text and names the held text whose unchanged head and tail
// go around it, both lengths counted in UTF-16 code units as the page counts.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace scriptory {

class Args;

// The optional argument "kept" of render and update_draft: {name, from, head, tail}. The call's
// text is to be held as `name` (when given); with `from`, it is only the middle between the first
// `head` and the last `tail` code units of the text held as `from`.
struct KeptText {
    struct Change {
        std::string from;
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
    };
    std::string name;  // empty: not to be held
    std::optional<Change> change;
};

// None when the argument is absent or null; a wrong shape fails with the argument error.
std::optional<KeptText> read_kept_text(const Args& args);

// The failure of a request whose base text is not held (any more): the page then sends the
// whole text. The page recognises it by these words.
inline constexpr std::string_view kTextNotHeld = "текст, от которого отсчитано изменение, не сохранён";

class HeldTexts {
public:
    // Each window holds one text at a time and may be a request ahead: a few are enough.
    static constexpr std::size_t kHeld = 4;

    // The whole text that `sent` stands for under `kept`, now held as `kept.name` if it has one: `sent` itself,
    // or the held base with `sent` between its head and tail. None when the base is not held or
    // the lengths do not fit it (at its ends or within a character).
    std::optional<std::string> take(const KeptText& kept, std::string sent);

private:
    struct Held {
        std::string name;
        std::shared_ptr<const std::string> text;
    };
    std::mutex mutex_;
    std::list<Held> held_;  // the newest first
};

// The texts held for the program's page, by its render requests and read by its drafts.
HeldTexts& program_held_texts();

}  // namespace scriptory
