#pragma once
// The document paths named on the command line, and handing them to the page.
#include <optional>
#include <string>
#include <vector>

#include "commands/app.hpp"
#include "commands/shell.hpp"

namespace scriptory {

// Filters the argument list one step at a time: skips the program's own path, drops arguments
// that begin with "-", keeps every other one (empty ones included). Arguments that are not
// valid UTF-8 are kept with their invalid parts replaced by U+FFFD.
class PathArguments {
public:
    PathArguments(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}
    std::optional<std::string> next_path_argument();

private:
    int argc_;
    const char* const* argv_;
    int at_ = 0;
};

std::vector<std::string> collect_path_arguments(int argc, const char* const* argv);

// Appends the paths to App.pending and, when there were any, tells the page.
void queue_pending_paths(App& app, Shell& shell, std::vector<std::string> paths);

}  // namespace scriptory
