#pragma once
// The shell without a window, for the command-line runner: window-bound operations answer an
// error, events are printed one per line.
#include <atomic>
#include <cstdio>
#include <mutex>

#include "commands/shell.hpp"

namespace scriptory {

class HeadlessShell : public Shell {
public:
    explicit HeadlessShell(std::FILE* events) : events_(events) {}

    void exit_loop(int code) override { exit_code = code; }
    void close_main_window() override {}
    Result<void> print(CallOrigin) override;
    void emit(std::string_view event, const Json& payload) override;
    Result<void> open_address(const std::string&) override;
    Result<void> reveal_path(const std::string&) override;

    std::atomic<int> exit_code{-1};

private:
    std::FILE* events_;
    std::mutex mutex_;
};

inline constexpr const char* kNoWindowText = "нет окна: команда работает только в программе";

}  // namespace scriptory
