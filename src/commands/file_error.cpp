/*
 * Turns failed file work into text for the user. file_error_from_io sorts an error number into a
 * kind, and FileError::text words that kind, using the stored system message for Io. The number
 * helpers avoid the locale, so digits look the same everywhere.
 */
#include "commands/file_error.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace scriptory {

namespace {

std::string one_decimal_megabytes(std::uint64_t bytes) {
    // std::to_chars, so the text never follows the locale (GTK sets it from the environment).
    char buffer[64];
    // Even the largest 64-bit size gives only 16 characters, so the buffer always suffices;
    // 26214400 bytes become "25.0".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(bytes) / 1048576.0,
                                std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

bool is_trailing_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; }

}  // namespace

std::string FileError::text() const {
    switch (kind) {
        case Kind::NotFound: return "файл не найден";
        case Kind::NotAFile: return "это не файл";
        case Kind::TooLarge:
            return "файл слишком большой (" + one_decimal_megabytes(size) + " МБ, можно до 20 МБ)";
        case Kind::NotUtf8: return "файл не в кодировке UTF-8 — открыть его без порчи нельзя";
        case Kind::NoWritePermission: return "нет прав на запись (файл или папка только для чтения)";
        case Kind::Io: return io_text;
    }
    return io_text;
}

FileError file_error_from_io(int error_number, FileAccess access) {
    // Tested before the access kind, so a missing folder on a write is reported as not found, not
    // as a lack of rights.
    if (error_number == ENOENT || error_number == ENOTDIR) return FileError::not_found();
    if (access == FileAccess::Write &&
        (error_number == EACCES || error_number == EPERM || error_number == EROFS))
        return FileError::no_write_permission();
    return FileError::io(system_error_text(error_number));
}

std::string decimal_text(std::uint64_t number) {
    // The largest 64-bit number has 20 digits, so the conversion cannot run out of room.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

bool is_decimal_text(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string system_error_text(int error_number) {
    char buffer[256];
    // The GNU strerror_r may return a static string instead of filling the buffer.
    const char* message = strerror_r(error_number, buffer, sizeof buffer);
    std::string text(message ? message : "");
    while (!text.empty() && is_trailing_space(text.back())) text.pop_back();
    if (text.empty()) text = "ошибка системы";
    // Widened before the sign is changed, since negating the smallest int would overflow; -5 gives
    // "-5".
    std::string number = error_number < 0 ? "-" + decimal_text(static_cast<std::uint64_t>(-static_cast<long long>(error_number)))
                                          : decimal_text(static_cast<std::uint64_t>(error_number));
    return text + " (os error " + number + ")";
}

}  // namespace scriptory
