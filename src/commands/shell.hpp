#pragma once
// What the commands need of the desktop shell and the system, as an interface of our own so the
// command bodies run (and are tested) without a window.
#include <optional>
#include <string>
#include <string_view>

#include "commands/file_dialog.hpp"
#include "commands/page_contract.hpp"
#include "commands/result.hpp"

namespace scriptory {

class Shell {
public:
    virtual ~Shell() = default;

    // Ends the window loop with this exit code once the current command has returned.
    virtual void exit_loop(int code) = 0;
    // Asks the window "main" to close as its close button does; nothing when there is none.
    virtual void close_main_window() = 0;
    // Starts printing the calling web view's page; a failure text when it cannot.
    virtual Result<void> print(CallOrigin origin) = 0;
    // Sends an event to the page from any thread; errors are ignored.
    virtual void emit(std::string_view event, const Json& payload) = 0;
    // Opens an address with the system's default handler.
    virtual Result<void> open_address(const std::string& address) = 0;
    // Shows a file or folder selected in the system's file manager.
    virtual Result<void> reveal_path(const std::string& path) = 0;
    // Shows a system file dialog modal to the window "main" and blocks the calling worker until
    // it closes: the chosen path, or none when cancelled. A shell without dialogs says so.
    virtual Result<std::optional<std::string>> choose_file(const FileDialogRequest&) {
        return Result<std::optional<std::string>>::failure("нет окна: диалог выбора файла недоступен");
    }
};

}  // namespace scriptory
