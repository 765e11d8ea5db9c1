#include "commands/file_error.hpp"

#include <charconv>
#include <cstring>

namespace scriptory {

namespace {

std::string one_decimal_megabytes(std::uint64_t bytes) {
    // Rounded to one decimal with std::to_chars, so the text never follows the locale.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(bytes) / 1048576.0,
                                std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string FileError::text() const {
    switch (kind) {
        case Kind::NotFound: return "файл не найден";
        case Kind::NotAFile: return "это не файл";
        case Kind::TooLarge:
            return "файл слишком большой (" + one_decimal_megabytes(size) + " МБ, можно до 20 МБ)";
        case Kind::NotUtf8: return "файл не в кодировке UTF-8 — открыть его без порчи нельзя";
        case Kind::ReadOnly: return "нет прав на запись (файл или папка только для чтения)";
        case Kind::System: return system_text;
    }
    return system_text;
}

std::string system_error_text(int error_number) {
    char buffer[256];
    // The GNU strerror_r may return a static string instead of filling the buffer.
    const char* message = strerror_r(error_number, buffer, sizeof buffer);
    std::string text(message);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                             text.back() == '\t'))
        text.pop_back();
    return text + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace scriptory
