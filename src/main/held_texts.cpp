/*
 * Turns a request's "kept" argument into the whole text it stands for. read_kept_text checks the
 * argument's shape, then take either uses the sent text as it is or splices it between the head
 * and tail of a text held earlier, and holds the result if it has a name. The list is shared
 * between calls, so it is touched only under the mutex; the measuring and splicing of long texts
 * run outside it.
 */
#include "main/held_texts.hpp"

#include <utility>

#include "commands/command_args.hpp"
#include "commands/utf8.hpp"

namespace scriptory {

namespace {

constexpr std::string_view kKey = "kept";

std::uint64_t length_field(const Args& args, const Json& kept, const char* field) {
    auto it = kept.find(field);
    // A number may be stored as signed even when it is not negative, so both forms are accepted: 5
    // passes either way, while -1 and 2.0 are refused.
    bool counts = it != kept.end() && (it->is_number_unsigned() || (it->is_number_integer() && it->get<std::int64_t>() >= 0));
    // The read below relies on fail not returning, since `it` may be the end iterator here.
    if (!counts) args.fail(kKey, std::string("поле ") + field + ": ожидалось неотрицательное целое");
    return it->get<std::uint64_t>();
}

}  // namespace

std::optional<KeptText> read_kept_text(const Args& args) {
    const Json* kept = args.optional_value(kKey);
    if (!kept) return std::nullopt;
    if (!kept->is_object()) args.fail(kKey, "ожидалась запись, получено: " + json_type_name(*kept));
    auto text_field = [&](const char* field) -> std::optional<std::string> {
        auto it = kept->find(field);
        if (it == kept->end() || it->is_null()) return std::nullopt;
        if (!it->is_string()) args.fail(kKey, std::string("поле ") + field + ": ожидалась строка");
        return it->get<std::string>();
    };
    KeptText out{text_field("name").value_or(""), std::nullopt};
    // Presence decides, not content: an empty `from` still makes a change and so requires head and
    // tail. With a change the name may be empty, and the result is then not held.
    if (auto from = text_field("from"))
        out.change = KeptText::Change{std::move(*from), length_field(args, *kept, "head"),
                                      length_field(args, *kept, "tail")};
    else if (out.name.empty())
        args.fail(kKey, "нет поля name или from");
    return out;
}

std::optional<std::string> HeldTexts::take(const KeptText& kept, std::string sent) {
    std::shared_ptr<const std::string> text;
    if (!kept.change) {
        text = std::make_shared<const std::string>(std::move(sent));
    } else {
        // Sharing ownership keeps the base alive after the lock is released, even if another call
        // drops it from the list meanwhile.
        std::shared_ptr<const std::string> base;
        {
            std::lock_guard lock(mutex_);
            for (const Held& held : held_)
                if (held.name == kept.change->from) base = held.text;
        }
        if (!base) return std::nullopt;
        auto head = bytes_of_utf16_units(*base, kept.change->head);
        auto tail = bytes_of_last_utf16_units(*base, kept.change->tail);
        // Head and tail may meet but not overlap: in a base of 10 ASCII characters, 6 and 4 pass,
        // 6 and 5 are refused.
        if (!head || !tail || *head + *tail > base->size()) return std::nullopt;
        std::string whole;
        whole.reserve(*head + sent.size() + *tail);
        // With base "abcdef", head 2, tail 1 and sent "X" this gives "abXf".
        whole.append(*base, 0, *head).append(sent).append(*base, base->size() - *tail, *tail);
        text = std::make_shared<const std::string>(std::move(whole));
    }
    if (kept.name.empty()) return *text;
    std::lock_guard lock(mutex_);
    // The text a change was made from is never named again: the page goes on from the new one,
    // or sends its whole text when the call fails. Holding it on would keep a long text twice.
    held_.remove_if([&](const Held& held) {
        return held.name == kept.name || (kept.change && held.name == kept.change->from);
    });
    // The removal above keeps names unique, so a lookup finds at most one entry. One text is added
    // per call, so dropping one from the back is enough to keep the limit.
    held_.push_front(Held{kept.name, text});
    if (held_.size() > kHeld) held_.pop_back();
    return *text;
}

HeldTexts& program_held_texts() {
    static HeldTexts held;
    return held;
}

}  // namespace scriptory
