#pragma once
// The one error of file work, shown to the user as one fixed Russian text or the system's text.
#include <cstdint>
#include <string>
#include <string_view>

namespace scriptory {

struct FileError {
    enum class Kind { NotFound, NotAFile, TooLarge, NotUtf8, NoWritePermission, Io };
    Kind kind = Kind::Io;
    std::uint64_t size = 0;  // TooLarge: the file's size in bytes
    std::string io_text;     // Io: the system's text ("... (os error N)") or one of our own

    static FileError not_found() { return {Kind::NotFound, 0, {}}; }
    static FileError not_a_file() { return {Kind::NotAFile, 0, {}}; }
    static FileError too_large(std::uint64_t size) { return {Kind::TooLarge, size, {}}; }
    static FileError not_utf8() { return {Kind::NotUtf8, 0, {}}; }
    static FileError no_write_permission() { return {Kind::NoWritePermission, 0, {}}; }
    static FileError io(std::string text) { return {Kind::Io, 0, std::move(text)}; }

    std::string text() const;
};

// A failed system call's error number, not yet given a text: each caller tells it its own way
// (as a FileError, or as the system's text).
struct SystemError {
    int number = 0;
};

// Whether the failed call was reading or writing: a refused read must never speak of writing.
enum class FileAccess { Read, Write };

// ENOENT and ENOTDIR are NotFound; a refused or read-only write is NoWritePermission; everything
// else (a refused read too) carries the system's text.
FileError file_error_from_io(int error_number, FileAccess access);

// The system's message for an error number, trailing white space removed, + " (os error N)".
std::string system_error_text(int error_number);

// Decimal digits of a number, never grouped or localised.
std::string decimal_text(std::uint64_t number);
// Whether the text is a non-empty run of the ASCII digits 0 to 9.
bool is_decimal_text(std::string_view text);

}  // namespace scriptory
