#pragma once
// The one error of file work, shown to the user as one fixed Russian text or the system's text.
#include <cstdint>
#include <string>

namespace scriptory {

struct FileError {
    enum class Kind { NotFound, NotAFile, TooLarge, NotUtf8, ReadOnly, System };
    Kind kind = Kind::System;
    std::uint64_t size = 0;      // TooLarge: the file's size in bytes
    std::string system_text;     // System: strerror text + " (os error N)"

    static FileError not_found() { return {Kind::NotFound, 0, {}}; }
    static FileError not_a_file() { return {Kind::NotAFile, 0, {}}; }
    static FileError too_large(std::uint64_t size) { return {Kind::TooLarge, size, {}}; }
    static FileError not_utf8() { return {Kind::NotUtf8, 0, {}}; }
    static FileError read_only() { return {Kind::ReadOnly, 0, {}}; }
    static FileError system(std::string text) { return {Kind::System, 0, std::move(text)}; }

    std::string text() const;
};

// The system's message for an error number, trailing white space removed, + " (os error N)".
std::string system_error_text(int error_number);

}  // namespace scriptory
