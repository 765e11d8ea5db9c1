#include "commands/folder_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "commands/file_error.hpp"
#include "commands/paths.hpp"
#include "commands/unicode_case.hpp"
#include "commands/utf8.hpp"

namespace scriptory {

namespace {

constexpr std::array<std::string_view, 6> kMarkdownExtensions = {"md", "markdown", "mdown", "mkd", "mkdn", "mdx"};

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool has_markdown_extension(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string extension = ascii_lower(name.substr(dot + 1));
    return std::find(kMarkdownExtensions.begin(), kMarkdownExtensions.end(), extension) != kMarkdownExtensions.end();
}

// Folders are skipped; links pass whatever they point to and are judged by their names.
bool is_folder(DIR* listing, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type != DT_UNKNOWN) return false;
    struct stat info {};
    if (::fstatat(::dirfd(listing), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISDIR(info.st_mode);
}

struct CloseListing {
    void operator()(DIR* listing) const { ::closedir(listing); }
};

struct SortedEntry {
    std::string key;  // the lower-cased name
    FolderEntry entry;
};

}  // namespace

std::optional<FolderEntry> folder_entry_from(std::string_view dir, std::string_view name) {
    // A name that is not UTF-8 has no faithful text: the page could only name another file.
    if (name.starts_with('.') || !has_markdown_extension(name) || !is_valid_utf8(name)) return std::nullopt;
    return FolderEntry{std::string(name), join_path(dir, name)};
}

bool compare_entry_names(std::string_view a, std::string_view b) { return unicode_lower(a) < unicode_lower(b); }

Result<std::vector<FolderEntry>> list_folder_job(const std::string& dir) {
    std::unique_ptr<DIR, CloseListing> listing(::opendir(dir.c_str()));
    if (!listing) return Result<std::vector<FolderEntry>>::failure(system_error_text(errno));
    std::vector<SortedEntry> found;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        // The end of the listing, or a failure part-way: what was found so far is answered.
        if (!entry) break;
        if (is_folder(listing.get(), *entry)) continue;
        if (auto qualifying = folder_entry_from(dir, entry->d_name))
            found.push_back(SortedEntry{unicode_lower(qualifying->name), std::move(*qualifying)});
    }
    // std::string's < compares as unsigned bytes, which is the order wanted.
    std::stable_sort(found.begin(), found.end(), [](const SortedEntry& a, const SortedEntry& b) { return a.key < b.key; });
    if (found.size() > kMaxFolderEntries) found.resize(kMaxFolderEntries);
    std::vector<FolderEntry> entries;
    entries.reserve(found.size());
    for (auto& sorted : found) entries.push_back(std::move(sorted.entry));
    return entries;
}

Json folder_entries_to_json(const std::vector<FolderEntry>& entries) {
    Json list = Json::array();
    for (const auto& entry : entries) list.push_back(Json{{"name", entry.name}, {"path", entry.path}});
    return list;
}

}  // namespace scriptory
