// Offered drafts on a real disk: moving recovery.json aside, listing, ordering, the file-name
// filter, what is deleted and what must be kept, and the disk check of each draft's document.
#include "commands/offered_drafts.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "commands/content_hash.hpp"
#include "commands/draft_store.hpp"
#include "commands/file_error.hpp"
#include "support/outcome.hpp"
#include "support/temp_dir.hpp"

namespace scriptory {
namespace {

using testing::file_exists;
using testing::outcome;
using testing::read_file_bytes;
using testing::write_file_bytes;

// Sets only the text and the time; the other fields keep the defaults of Draft.
Draft draft_at(std::uint64_t saved_at, std::string text = "текст") {
    Draft d;
    d.text = std::move(text);
    d.saved_at = saved_at;
    return d;
}

// Leaves the process room for only `more` new file descriptors, so that a read fails the way it
// does when the system runs out of them; the old limit comes back at the end of the scope.
class DescriptorLimit {
public:
    // The limit is one above the highest descriptor number allowed, and all numbers below the
    // lowest free one are taken. If that one is 7, `more` = 1 gives a limit of 8, which leaves
    // just number 7, and `more` = 0 leaves none.
    explicit DescriptorLimit(int more) {
        ::getrlimit(RLIMIT_NOFILE, &old_);
        // POSIX open returns the lowest unused number; closing it at once makes that number free
        // again.
        int lowest_free = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowest_free);
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        rlimit tight = old_;
        tight.rlim_cur = static_cast<rlim_t>(lowest_free + more);
        ::setrlimit(RLIMIT_NOFILE, &tight);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &old_); }

private:
    rlimit old_{};
};

class OfferedDraftsTest : public ::testing::Test {
protected:
    // Must stay the first member, because the two paths below are built from it. Neither path
    // exists at the start of a test.
    testing::TempDir data;
    std::string recovery = data / "recovery.json";
    std::string folder = data / "offered-drafts";

    std::string offered(const std::string& name) const { return folder + "/" + name; }
    void put(const std::string& name, const Draft& draft) {
        std::filesystem::create_directories(folder);
        write_file_bytes(offered(name), draft_text(draft));
    }
    // Listing is not read-only: a file with an accepted name whose content is no valid draft is
    // deleted on the way, so calling this can change the folder.
    std::vector<std::string> listed_ids() {
        std::vector<std::string> ids;
        for (auto& stored : list_offered_drafts(folder)) ids.push_back(stored.id);
        return ids;
    }
};

TEST_F(OfferedDraftsTest, NothingLeftOverMeansNothingOfferedAndNoFolderMade) {
    EXPECT_EQ(outcome(offer_recovery(recovery, folder)), "ok");
    EXPECT_TRUE(list_offered_drafts(folder).empty());
    EXPECT_FALSE(file_exists(folder));
}

TEST_F(OfferedDraftsTest, AnInvalidRecoveryFileIsDeleted) {
    // Empty, cut off, without the needed fields, and with a byte-order mark before the JSON.
    // Deleting such a file counts as success, hence "ok".
    for (const char* bytes : {"", "{", "{}", "\xEF\xBB\xBF{\"text\":\"a\",\"eol\":\"lf\",\"bom\":false,\"savedAt\":1}"}) {
        write_file_bytes(recovery, bytes);
        EXPECT_EQ(outcome(offer_recovery(recovery, folder)), "ok");
        EXPECT_FALSE(file_exists(recovery)) << bytes;
        EXPECT_TRUE(list_offered_drafts(folder).empty());
    }
}

// The name is the saved time, a hyphen and a counter. With 500-0 and 500-1 taken the counter moves
// on to 2, and the bytes arrive unchanged. Since all three times are equal, the listing falls back
// to the id, highest first.
TEST_F(OfferedDraftsTest, TheRecoveryFileTakesTheFirstFreeNameForItsTime) {
    put("500-0.json", draft_at(500, "первый"));
    put("500-1.json", draft_at(500, "второй"));
    std::string bytes = draft_text(draft_at(500, "третий"));
    write_file_bytes(recovery, bytes);

    EXPECT_EQ(outcome(offer_recovery(recovery, folder)), "ok");
    EXPECT_FALSE(file_exists(recovery));
    EXPECT_EQ(read_file_bytes(offered("500-2.json")), bytes);
    // The names already taken keep what they held.
    EXPECT_EQ(read_file_bytes(offered("500-0.json")), draft_text(draft_at(500, "первый")));
    EXPECT_EQ(read_file_bytes(offered("500-1.json")), draft_text(draft_at(500, "второй")));
    EXPECT_EQ(listed_ids(), (std::vector<std::string>{"500-2", "500-1", "500-0"}));
}

TEST_F(OfferedDraftsTest, TheMadeFolderIsPrivate) {
    write_file_bytes(recovery, draft_text(draft_at(9)));
    EXPECT_EQ(outcome(offer_recovery(recovery, folder)), "ok");
    // An exact match with mode 0700: any right for the group or for others would fail here.
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
}

TEST_F(OfferedDraftsTest, ARecoveryFileThatCannotBeMovedStaysWhereItIs) {
    // A plain file at the folder's path makes it impossible to create the folder. The recovery
    // file is then the only copy of the draft, so it must survive with its bytes intact.
    write_file_bytes(folder, "a file where the folder should be");
    write_file_bytes(recovery, draft_text(draft_at(9)));
    EXPECT_NE(outcome(offer_recovery(recovery, folder)), "ok");
    EXPECT_EQ(read_file_bytes(recovery), draft_text(draft_at(9)));
}

TEST_F(OfferedDraftsTest, AnObjectFormLineEndingIsADraftToOfferNotToDelete) {
    std::filesystem::create_directories(folder);
    // The line ending is written as an object with one key instead of a plain string. Reading must
    // accept this form, as a file judged invalid would be deleted and its text lost.
    const char* bytes = R"({"path":null,"text":"x","eol":{"crlf":null},"bom":false,"diskHash":null,"savedAt":3})";
    write_file_bytes(offered("3-0.json"), bytes);
    write_file_bytes(recovery, R"({"text":"y","eol":{"lf":null},"bom":false,"savedAt":4})");
    EXPECT_EQ(outcome(offer_recovery(recovery, folder)), "ok");
    auto listed = list_offered_drafts(folder);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].draft.text, "y");
    EXPECT_EQ(listed[1].draft.eol, Eol::Crlf);
    EXPECT_EQ(read_file_bytes(offered("3-0.json")), bytes);
}

TEST_F(OfferedDraftsTest, NewestFirstByTimeThenByIdComparedAsText) {
    put("100-0.json", draft_at(100));
    put("100-1.json", draft_at(100));
    put("100-9.json", draft_at(100));
    put("100-10.json", draft_at(100));
    put("1-0.json", draft_at(900));  // the time inside decides, not the name
    put("--.json", draft_at(5));
    // Among the four drafts saved at 100 the ids are compared character by character, highest
    // first: "100-9" beats "100-10" because "9" is above "1", and "100-10" beats "100-1" because
    // it is longer with the same start. "--" is last through its time, 5.
    EXPECT_EQ(listed_ids(), (std::vector<std::string>{"1-0", "100-9", "100-10", "100-1", "100-0", "--"}));
}

TEST_F(OfferedDraftsTest, OnlyDigitAndHyphenNamesEndingInJsonCount) {
    Draft valid = draft_at(3);
    // These hold valid drafts under names that do not count, so they are neither listed nor
    // deleted. The reverse holds for 7.json and 8.json: the name counts, the content is no draft,
    // and the file goes.
    for (const char* name : {"12.JSON", "note.json", "1.2.json", ".json", "12", "12.json.tmp", "1 2.json"})
        put(name, valid);
    put("4.json", valid);
    write_file_bytes(offered("7.json"), "{}");
    write_file_bytes(offered("8.json"), "not json");

    EXPECT_EQ(listed_ids(), (std::vector<std::string>{"4"}));
    for (const char* name : {"12.JSON", "note.json", "1.2.json", ".json", "12", "12.json.tmp", "1 2.json"})
        EXPECT_EQ(read_file_bytes(offered(name)), draft_text(valid)) << name;
    EXPECT_FALSE(file_exists(offered("7.json")));
    EXPECT_FALSE(file_exists(offered("8.json")));
}

TEST_F(OfferedDraftsTest, WhatCannotBeReadIsKeptNotDeleted) {
    put("1-0.json", draft_at(1));
    // A folder and a FIFO under accepted names. A plain blocking open of a FIFO for reading waits
    // for a writer, so a listing that did this would hang here.
    std::filesystem::create_directory(offered("2-0.json"));
    ASSERT_EQ(::mkfifo(offered("3-0.json").c_str(), 0600), 0);
    write_file_bytes(recovery, draft_text(draft_at(4)));
    {
        // Out of file descriptors: the folder can still be listed, no draft file opened.
        DescriptorLimit limit(1);
        // The one spare descriptor goes to the folder itself, so 1-0.json cannot be opened. It
        // drops out of this listing but must stay on disk, unlike a file that was read and found
        // invalid.
        EXPECT_TRUE(list_offered_drafts(folder).empty());
    }
    {
        DescriptorLimit limit(0);
        // With no descriptor left the recovery file cannot be read, and the system's error text is
        // answered instead of treating the file as invalid.
        EXPECT_EQ(outcome(offer_recovery(recovery, folder)), system_error_text(EMFILE));
    }
    EXPECT_EQ(read_file_bytes(offered("1-0.json")), draft_text(draft_at(1)));
    EXPECT_EQ(read_file_bytes(recovery), draft_text(draft_at(4)));
    EXPECT_TRUE(std::filesystem::is_directory(offered("2-0.json")));
    EXPECT_TRUE(std::filesystem::is_fifo(offered("3-0.json")));
    // Once the fault has passed the drafts are there again.
    EXPECT_EQ(outcome(offer_recovery(recovery, folder)), "ok");
    EXPECT_EQ(listed_ids(), (std::vector<std::string>{"4-0", "1-0"}));
}

TEST_F(OfferedDraftsTest, DiskChangedComparesTheDecodedTextOfTheDocument) {
    const std::string text = "# Заметки\nвторая строка\n";
    auto doc = [&](const std::string& name, const std::string& bytes) {
        write_file_bytes(data / name, bytes);
        return data / name;
    };
    std::string big = data / "big.md";
    write_file_bytes(big, "");
    // One byte over 20 MiB, 20,971,521 bytes, reached by extending an empty file so the test need
    // not write that much itself.
    std::filesystem::resize_file(big, 20ull * 1048576ull + 1);

    struct Case {
        const char* what;
        std::optional<std::string> path;
        std::optional<std::string> hash;
        bool changed;
    };
    const std::string hash = fnv1a_hex(text);
    // A draft without a path has no document to compare, so it is unchanged with or without a
    // hash. With a path, doubt counts as changed: no hash, or a document that is missing, a
    // folder, too large or not UTF-8. The byte-order mark and CRLF cases match because the hash is
    // taken after decoding, which drops the mark and turns CRLF into LF.
    const Case cases[] = {
        {"untitled", std::nullopt, hash, false},
        {"untitled without hash", std::nullopt, std::nullopt, false},
        {"no hash", doc("a.md", text), std::nullopt, true},
        {"same text", doc("b.md", text), hash, false},
        {"byte-order mark added", doc("c.md", "\xEF\xBB\xBF" + text), hash, false},
        {"CRLF line endings", doc("d.md", "# Заметки\r\nвторая строка\r\n"), hash, false},
        {"text changed", doc("e.md", text + "!"), hash, true},
        {"missing", data / "gone.md", hash, true},
        {"folder", data.path(), hash, true},
        {"too large", big, hash, true},
        {"not UTF-8", doc("f.md", "\xff\xfe"), hash, true},
    };
    std::vector<StoredDraft> drafts;
    for (const Case& c : cases) {
        Draft d = draft_at(1);
        d.path = c.path;
        d.disk_hash = c.hash;
        // The case label doubles as the id, which ties each result back to its case below.
        drafts.push_back({c.what, d});
    }
    auto offered = check_disk_changed(drafts);
    ASSERT_EQ(offered.size(), std::size(cases));
    for (std::size_t i = 0; i < offered.size(); ++i) {
        EXPECT_EQ(offered[i].id, cases[i].what);  // order kept
        EXPECT_EQ(offered[i].draft, drafts[i].draft);
        EXPECT_EQ(offered[i].disk_changed, cases[i].changed) << cases[i].what;
    }
}

}  // namespace
}  // namespace scriptory
