/*
 * Stands in for the desktop behind the Shell interface: every override takes the one mutex and
 * notes its call, and nothing is shown. The calls that can fail then answer from fields a test
 * sets beforehand, and the records are read afterwards.
 */
#pragma once
// A shell that records what the commands asked of it.
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/shell.hpp"

namespace scriptory::testing {

class FakeShell : public Shell {
public:
    void exit_loop(int code) override {
        std::lock_guard lock(mutex);
        exit_codes.push_back(code);
    }
    void close_main_window() override {
        std::lock_guard lock(mutex);
        ++close_requests;
    }
    Result<void> print(CallOrigin) override {
        std::lock_guard lock(mutex);
        // The count rises even when print_error makes the call fail; the origin is not kept.
        ++print_requests;
        return done_unless(print_error);
    }
    void emit(std::string_view event, const Json& payload) override {
        std::lock_guard lock(mutex);
        // The view is copied into a string because its characters may be gone by the time a test
        // reads the record.
        events.emplace_back(std::string(event), payload);
    }
    Result<void> open_address(const std::string& address) override {
        std::lock_guard lock(mutex);
        opened.push_back(address);
        return done_unless(opener_error);
    }
    Result<void> reveal_path(const std::string& path) override {
        std::lock_guard lock(mutex);
        revealed.push_back(path);
        return done_unless(opener_error);
    }

    Result<std::optional<std::string>> choose_file(const FileDialogRequest& request) override {
        std::lock_guard lock(mutex);
        dialogs.push_back(request);
        return dialog_answer;
    }

    // Not recursive: a thread that holds it while reading the records must not call the shell, or
    // it deadlocks.
    std::mutex mutex;
    std::vector<FileDialogRequest> dialogs;
    Result<std::optional<std::string>> dialog_answer{std::optional<std::string>{}};
    std::vector<int> exit_codes;
    int close_requests = 0;
    int print_requests = 0;
    std::optional<std::string> print_error;   // the failure print answers, if any
    std::optional<std::string> opener_error;  // the failure open_address and reveal_path answer
    std::vector<std::pair<std::string, Json>> events;
    std::vector<std::string> opened;
    std::vector<std::string> revealed;

private:
    // A set optional is a failure even when its text is empty; only an unset one gives success.
    static Result<void> done_unless(const std::optional<std::string>& failure) {
        return failure ? Result<void>::failure(*failure) : Result<void>::success();
    }
};

}  // namespace scriptory::testing
