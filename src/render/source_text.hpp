#pragma once
// A document's text as it is parsed: a view of the caller's text until the first change, then a
// copy of its own. The view always shows the text as it now stands, so no caller re-points it.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace scriptory {

class SourceText {
public:
    SourceText() = default;
    // `text` must outlive this object unless it is changed.
    explicit SourceText(std::string_view text) : text_(text) {}

    std::string_view text() const { return text_; }

    // Puts `text` in place of the text as it stands.
    void replace(std::string text) {
        copy_ = std::make_unique<std::string>(std::move(text));
        text_ = *copy_;
    }

    // Changes the text through `change(std::string&)`, on a copy made at the first change.
    template <class Change>
    void edit(Change&& change) {
        if (!copy_) replace(std::string(text_));
        std::forward<Change>(change)(*copy_);
        text_ = *copy_;
    }

private:
    std::string_view text_;
    std::unique_ptr<std::string> copy_;  // on the heap, so a moved object still views it
};

}  // namespace scriptory
