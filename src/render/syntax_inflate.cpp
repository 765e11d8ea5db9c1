/*
 * Inflates into a string that doubles whenever it is full and is cut to the length zlib reports at
 * the end.
 */
#include "render/syntax_inflate.hpp"

#include <zlib.h>

#include "render/syntax_bytes.hpp"

namespace scriptory::syntax {

std::string inflate_zlib(std::string_view compressed) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw FormatError("zlib cannot start");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());

    std::string out;
    out.resize(compressed.size() * 4 + 1024);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // Growing can move the string, so next_out is worked out afresh from total_out in each
        // round.
        if (stream.total_out == out.size()) out.resize(out.size() * 2);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&stream);
            throw FormatError("grammar data is not a valid zlib stream");
        }
        // Input used up with output room to spare means zlib is waiting for more bytes. With no
        // room left it may still hold output, so the loop goes on.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            inflateEnd(&stream);
            throw FormatError("grammar data ends inside its zlib stream");
        }
    }
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

}  // namespace scriptory::syntax
