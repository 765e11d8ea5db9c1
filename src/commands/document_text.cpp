#include "commands/document_text.hpp"

#include <algorithm>
#include <cstring>

#include "commands/utf8.hpp"

namespace scriptory {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct LineBreaks {
    std::size_t crlf = 0;
    std::size_t lf = 0;  // LF and lone CR
};

// Appends `text` to `out` with every CR LF and lone CR as LF, counting the kinds.
LineBreaks append_with_lf_breaks(std::string_view text, std::string& out) {
    LineBreaks counts;
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
        const char* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)));
        const char* stop = cr ? cr : end;
        counts.lf += static_cast<std::size_t>(std::count(at, stop, '\n'));
        out.append(at, stop);
        if (!cr) break;
        out.push_back('\n');
        if (cr + 1 < end && cr[1] == '\n') {
            ++counts.crlf;
            at = cr + 2;
        } else {
            ++counts.lf;
            at = cr + 1;
        }
    }
    return counts;
}

std::string_view without_mark(std::string_view bytes, bool& had_mark) {
    had_mark = bytes.starts_with(kByteOrderMark);
    return had_mark ? bytes.substr(kByteOrderMark.size()) : bytes;
}

}  // namespace

Result<DecodedText, FileError> decode_text(std::string_view bytes) {
    DecodedText decoded;
    std::string_view body = without_mark(bytes, decoded.bom);
    if (!is_valid_utf8(body)) return Result<DecodedText, FileError>::failure(FileError::not_utf8());
    decoded.text.reserve(body.size());
    LineBreaks counts = append_with_lf_breaks(body, decoded.text);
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
        std::string_view body = without_mark(text, had_mark);
        normalised.reserve(body.size());
        append_with_lf_breaks(body, normalised);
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
