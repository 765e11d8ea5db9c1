/*
 * Copies extended attributes from a path to an open file, using one ask-the-size-then-read helper
 * first for the list of names and then for each value.
 */
#include "commands/extended_attributes.hpp"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace scriptory {

namespace {

// The names, or the value, of a list that may grow between asking its size and reading it.
template <typename Read>
std::vector<char> read_sized(Read read) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        ssize_t size = read(nullptr, 0);
        if (size <= 0) return {};
        std::vector<char> buffer(static_cast<std::size_t>(size));
        ssize_t got = read(buffer.data(), buffer.size());
        if (got >= 0) {
            buffer.resize(static_cast<std::size_t>(got));
            return buffer;
        }
        // ERANGE means the data outgrew the buffer since its size was asked, so the size is asked
        // again, three rounds at most.
        if (errno != ERANGE) return {};
    }
    return {};
}

}  // namespace

void copy_extended_attributes(const std::string& from, int to) {
    std::vector<char> names =
        read_sized([&](char* buffer, std::size_t size) { return ::listxattr(from.c_str(), buffer, size); });
    for (std::size_t at = 0; at < names.size();) {
        // The list is names laid end to end, each closed by a zero byte: for "user.a" and
        // "user.b", at goes 0, 7, 14.
        std::string_view name(names.data() + at, ::strnlen(names.data() + at, names.size() - at));
        at += name.size() + 1;
        if (name.empty()) continue;
        std::string key(name);
        std::vector<char> value = read_sized(
            [&](char* buffer, std::size_t size) { return ::getxattr(from.c_str(), key.c_str(), buffer, size); });
        (void)::fsetxattr(to, key.c_str(), value.data(), value.size(), 0);
    }
}

}  // namespace scriptory
