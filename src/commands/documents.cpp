/*
 * Joins path checks, file reading, text conversion and atomic writing into the jobs behind opening
 * and saving, and shapes their results for the page. Reading goes from absolute path to bytes to
 * decoded text to FileData; saving encodes the text and writes it on the blocking pool while the
 * calling thread hashes it. Low-level FileErrors become plain text at the job level, so callers
 * above see only messages.
 */
#include "commands/documents.hpp"

#include <memory>

#include "commands/atomic_write.hpp"
#include "commands/content_hash.hpp"
#include "commands/file_read.hpp"
#include "commands/paths.hpp"
#include "commands/thread_pools.hpp"
#include "commands/utf8.hpp"

namespace scriptory {

namespace {

// A path without a file name gives an empty string, so the page always gets a string here;
// dir_text does the same for the parent.
std::string name_text(std::string_view path) { return std::string(file_name(path).value_or("")); }
std::string dir_text(std::string_view path) { return std::string(parent_folder(path).value_or("")); }

}  // namespace

Result<DecodedText, FileError> read_document(const std::string& path) {
    auto bytes = read_regular_file(path, kDocumentLimit);
    if (!bytes) return Result<DecodedText, FileError>::failure(bytes.error());
    return decode_text(bytes.value());
}

FileData make_file_data(const std::string& path, DecodedText decoded) {
    // Taken before decoded is moved from below. The record then holds the hash twice, and
    // file_data_to_json sends this outer copy.
    std::string hash = decoded.hash;
    return FileData{path, name_text(path), dir_text(path), std::move(decoded), std::move(hash)};
}

SavedFile make_saved_file(const std::string& path, std::string hash) {
    return SavedFile{path, name_text(path), dir_text(path), std::move(hash)};
}

Json file_data_to_json(FileData data) {
    Json json = Json::object();
    json["path"] = std::move(data.path);
    json["name"] = std::move(data.name);
    json["dir"] = std::move(data.dir);
    json["text"] = std::move(data.decoded.text);
    json["eol"] = eol_name(data.decoded.eol);
    json["mixed"] = data.decoded.mixed;
    json["bom"] = data.decoded.bom;
    json["hash"] = std::move(data.hash);
    return json;
}

Json saved_file_to_json(const SavedFile& saved) {
    Json json = Json::object();
    json["path"] = saved.path;
    json["name"] = saved.name;
    json["dir"] = saved.dir;
    json["hash"] = saved.hash;
    return json;
}

Result<void, FileError> refuse_non_utf8_path(std::string_view path) {
    if (is_valid_utf8(path)) return Result<void, FileError>::success();
    return Result<void, FileError>::failure(
        FileError::io("путь к файлу не в кодировке UTF-8 — работать с таким файлом нельзя"));
}

Result<FileData> read_job(const std::string& path_text) {
    std::string path = absolute_path(path_text);
    // Checked on the absolute form, because that is the path the page gets back and will send
    // again.
    if (auto usable = refuse_non_utf8_path(path); !usable) return Result<FileData>::failure(usable.error().text());
    auto decoded = read_document(path);
    if (!decoded) return Result<FileData>::failure(decoded.error().text());
    return make_file_data(path, std::move(decoded.value()));
}

Result<void> save_job(const std::string& path, std::string_view text, Eol eol, bool bom) {
    if (auto usable = refuse_non_utf8_path(path); !usable) return Result<void>::failure(usable.error().text());
    // The encoded string is a temporary that lives until this full expression ends, so the view
    // passed to write_atomic stays valid throughout the call.
    if (auto written = write_atomic(path, encode_text(text, eol, bom)); !written)
        return Result<void>::failure(written.error().text());
    return Result<void>::success();
}

Result<SavedFile> save_document(std::string path, std::string text, Eol eol, bool bom) {
    struct Work {
        std::string path;
        std::string text;
        Eol eol;
        bool bom;
    };
    // The job and this function share one const copy: both threads may read it without a lock, and
    // it lives until the last of them lets go.
    auto work = std::make_shared<const Work>(Work{std::move(path), std::move(text), eol, bom});
    // Started before the hashing so that the two overlap; swapping these lines would run them one
    // after the other.
    auto written = start_blocking([work] { return save_job(work->path, work->text, work->eol, work->bom); });
    // Covers the text as sent, not the bytes on disk: "a\nb" saved with CR LF is hashed as 3 bytes
    // though 4 are written. Decoding also hashes the LF form, so reopening that file gives the
    // same hash.
    std::string hash = fnv1a_hex(work->text);
    // get waits for the write, and the hash is dropped if it failed.
    if (auto saved = written.get(); !saved) return Result<SavedFile>::failure(saved.error());
    return make_saved_file(work->path, std::move(hash));
}

}  // namespace scriptory
