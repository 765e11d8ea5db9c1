#pragma once
// The desktop shell on GTK 3 and WebKitGTK 4.1: the window "main" with its one web view on the
// packed page, the page-asset, command-bridge and local-image schemes, and events to the page.
// It knows no command: every call goes to the hooks the program gives it.
#include <functional>
#include <memory>
#include <string>

#include "commands/page_contract.hpp"
#include "commands/result.hpp"
#include "commands/shell.hpp"
#include "platform/app_context.hpp"
#include "platform/asset_serving.hpp"

namespace scriptory {

// Delivers a scheme answer to the web view; callable from any thread.
using SchemeResponder = std::function<void(SchemeAnswer)>;

struct ShellHooks {
    // Every page command. Names the program does not know are answered by the hook too.
    std::function<void(CommandCall)> command;
    // A close request of the window "main" (close button, system close, close_window):
    // true lets the window close.
    std::function<bool()> close_requested;
    // Each navigation of the web view, with the address about to load: true lets it go on.
    std::function<bool(const std::string& address)> navigation;
    // Files from other programs dragged over or dropped on the web view.
    std::function<void(const DragPayload&)> file_drag;
    // Requests to the local-image scheme, with the URL's path (no query); none answers 404.
    std::function<void(std::string path, SchemeResponder respond)> local_file;
};

struct ShellOptions {
    bool automation = false;     // test builds: let WebDriver drive the window
    std::string control_socket;  // test builds: a socket that runs scripts in the page
};

class GtkShell final : public Shell {
public:
    // Connects to the display and prepares the web context; the reason when that fails.
    static Result<std::unique_ptr<GtkShell>> create(int& argc, char**& argv, AppContext context,
                                                    ShellHooks hooks, ShellOptions options);
    ~GtkShell() override;

    // Runs the window loop: `on_ready` first, on the loop's thread, then every event until quit
    // or the window "main" is gone. Answers the loop's exit code.
    int run(const std::function<Result<void>()>& on_ready);

    // Creates the window "main" on the page's index.html, centred, with its web view.
    Result<void> create_main_window();

    void exit_loop(int code) override;
    void close_main_window() override;
    void emit(std::string_view event, const Json& payload) override;
    // Opens our own print dialog for the calling web view and answers at once.
    Result<void> print(CallOrigin origin) override;
    Result<void> open_address(const std::string& address) override;
    // Through the file manager's D-Bus interface; without one, opens the parent folder.
    Result<void> reveal_path(const std::string& path) override;
    // From a worker: the dialog runs on the main thread, modal to the window "main".
    Result<std::optional<std::string>> choose_file(const FileDialogRequest& request) override;

    struct State;

private:
    explicit GtkShell(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace scriptory
