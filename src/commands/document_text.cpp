#include "commands/document_text.hpp"

#include <cstring>
#include <system_error>
#include <thread>

#include "commands/content_hash.hpp"
#include "commands/utf8.hpp"

namespace scriptory {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Above this size the UTF-8 check runs on a thread of its own beside the conversion.
constexpr std::size_t kParallelCheckFrom = 1 << 20;

struct LineBreaks {
    std::size_t crlf = 0;
    std::size_t lf = 0;  // LF and lone CR
};

// Writes `text` to `out` with every CR LF and lone CR as LF, counting the kinds and hashing
// every written byte. One pass: the hash's multiply chain sets the pace, and the copy and the
// checks ride along with it. Everything stays in locals, since stores through `char*` may alias.
LineBreaks convert_line_breaks(std::string_view text, char* out, std::size_t& written, Fnv1a& hash) {
    std::size_t crlf = 0, lf = 0;
    Fnv1a running = hash;
    const char* at = text.data();
    const char* end = at + text.size();
    char* to = out;
    for (; at < end; ++at) {
        char c = *at;
        if (c == '\r') {
            c = '\n';
            if (at + 1 < end && at[1] == '\n') {
                ++at;
                ++crlf;
            } else {
                ++lf;
            }
        } else if (c == '\n') {
            ++lf;
        }
        *to++ = c;
        running.add(static_cast<unsigned char>(c));
    }
    hash = running;
    written = static_cast<std::size_t>(to - out);
    return LineBreaks{crlf, lf};
}

std::string_view without_mark(std::string_view bytes, bool& had_mark) {
    had_mark = bytes.starts_with(kByteOrderMark);
    return had_mark ? bytes.substr(kByteOrderMark.size()) : bytes;
}

// The text with LF breaks only (and its hash), as decoding makes it.
std::string lf_text(std::string_view body, LineBreaks& counts, std::string& hash_text) {
    std::string text(body.size(), '\0');
    std::size_t written = 0;
    Fnv1a hash;
    counts = convert_line_breaks(body, text.data(), written, hash);
    text.resize(written);
    hash_text = hash.hex();
    return text;
}

// The UTF-8 check, on a helper thread for large inputs so it overlaps the conversion; inline
// when the input is small or no thread can be started.
class Utf8Check {
public:
    explicit Utf8Check(std::string_view bytes) : bytes_(bytes) {
        if (bytes.size() < kParallelCheckFrom) return;
        try {
            thread_ = std::thread([this] { valid_ = is_valid_utf8(bytes_); });
        } catch (const std::system_error&) {
        }
    }
    ~Utf8Check() {
        if (thread_.joinable()) thread_.join();
    }
    bool valid() {
        if (thread_.joinable()) {
            thread_.join();
            return valid_;
        }
        return is_valid_utf8(bytes_);
    }

private:
    std::string_view bytes_;
    bool valid_ = false;
    std::thread thread_;
};

}  // namespace

Result<DecodedText, FileError> decode_text(std::string_view bytes) {
    DecodedText decoded;
    std::string_view body = without_mark(bytes, decoded.bom);
    Utf8Check check(body);
    LineBreaks counts;
    decoded.text = lf_text(body, counts, decoded.hash);
    if (!check.valid()) return Result<DecodedText, FileError>::failure(FileError::not_utf8());
    decoded.eol = counts.crlf > counts.lf ? Eol::Crlf : Eol::Lf;
    decoded.mixed = counts.crlf > 0 && counts.lf > 0;
    return decoded;
}

std::string encode_text(std::string_view text, Eol eol, bool bom) {
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 3);
    if (bom) out.append(kByteOrderMark);
    // A text holding CR is first normalised as decoding would, so CR LF never doubles its CR.
    std::string normalised;
    if (text.find('\r') != std::string_view::npos) {
        bool had_mark = false;
        LineBreaks ignored;
        std::string ignored_hash;
        normalised = lf_text(without_mark(text, had_mark), ignored, ignored_hash);
        text = normalised;
    }
    if (eol == Eol::Lf) {
        out.append(text);
        return out;
    }
    for (std::size_t at = 0;;) {
        std::size_t lf = text.find('\n', at);
        if (lf == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, lf - at));
        out.append("\r\n");
        at = lf + 1;
    }
    return out;
}

}  // namespace scriptory
