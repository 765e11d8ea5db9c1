#pragma once
// Reading a document from disk and the records the page gets for opened and saved files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/document_text.hpp"
#include "commands/file_error.hpp"
#include "commands/page_contract.hpp"
#include "commands/result.hpp"

namespace scriptory {

// Documents are at most 20 MiB; a file of exactly that size is accepted.
inline constexpr std::uint64_t kDocumentLimit = 20ull * 1048576ull;

// The file's bytes decoded: NotFound, NotAFile, TooLarge, NotUtf8 or the system's text.
Result<DecodedText, FileError> read_document(const std::string& path);

// An opened document as the page gets it (open_file, read_file).
struct FileData {
    std::string path;
    std::string name;
    std::string dir;
    DecodedText decoded;
    std::string hash;
};

// A saved document as the page gets it (save_file).
struct SavedFile {
    std::string path;
    std::string name;
    std::string dir;
    std::string hash;
};

FileData make_file_data(const std::string& path, DecodedText decoded);
SavedFile make_saved_file(const std::string& path, std::string hash);

// Keys in the order path, name, dir, text, eol, mixed, bom, hash.
Json file_data_to_json(FileData data);
// Keys in the order path, name, dir, hash.
Json saved_file_to_json(const SavedFile& saved);

// The blocking body of open_file and read_file: the page's path made absolute, read, decoded;
// a failure is its text.
Result<FileData> read_job(const std::string& path_text);

// The blocking body of save_file: the text encoded in the document's style and written
// atomically to the absolute `path`; a failure is its text.
Result<void> save_job(const std::string& path, std::string_view text, Eol eol, bool bom);

// save_file's work from a worker thread: save_job runs on the blocking pool while the hash of
// the text exactly as sent is computed here. The job owns what it writes.
Result<SavedFile> save_document(std::string path, std::string text, Eol eol, bool bom);

// A path whose bytes are not UTF-8 has no faithful text: the page would send back another
// path. Such paths are refused with this error.
Result<void, FileError> refuse_non_utf8_path(std::string_view path);

}  // namespace scriptory
