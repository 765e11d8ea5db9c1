// Start-up: the state App, the context built on its own thread, the GTK shell wired to the
// dispatcher and the window policy, then the window loop; on_exit when it ends.
#include "main/app_main.hpp"

#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "main/command_line.hpp"
#include "main/dispatch.hpp"
#include "main/exit.hpp"
#include "main/window_policy.hpp"
#include "platform/app_context.hpp"
#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/local_file_scheme.hpp"
#include "render/highlight.hpp"

namespace scriptory {

namespace {

constexpr int kNoWindowExitCode = 101;

ShellOptions test_options(const std::vector<std::string>& arguments) {
    ShellOptions options;
#ifdef SCRIPTORY_TEST_HOOKS
    const std::string socket_flag = "--control-socket=";
    for (const auto& argument : arguments) {
        if (argument == "--automation") options.automation = true;
        if (argument.starts_with(socket_flag)) options.control_socket = argument.substr(socket_flag.size());
    }
#else
    (void)arguments;
#endif
    return options;
}

ShellHooks shell_hooks(App& app, GtkShell*& shell) {
    ShellHooks hooks;
    hooks.command = [&app, &shell](CommandCall call) { answer_command(app, *shell, std::move(call)); };
    hooks.close_requested = [&app, &shell] { return allow_close_request(app, *shell); };
    hooks.navigation = [&shell](const std::string& address) {
        NavigationDecision decision = on_navigation(address);
        if (decision.open_outside) (void)shell->open_address(address);
        return decision.allow;
    };
    hooks.local_file = serve_local_file;
    hooks.file_drag = [&shell](const DragPayload& payload) { shell->emit("drag", drag_payload_json(payload)); };
    return hooks;
}

}  // namespace

int app_main(int argc, char** argv) {
    // Kept before GTK takes its own options out of argv.
    std::vector<std::string> arguments(argv, argv + argc);
    std::vector<const char*> argument_pointers;
    for (const auto& argument : arguments) argument_pointers.push_back(argument.c_str());

    auto* app = new App();  // lives until the process ends: detached threads may still use it

    auto context = build_app_context_on_own_thread(packed_asset_table());
    if (!context) {
        std::fprintf(stderr, "%s\n", context.error().c_str());
        return 1;
    }

    GtkShell* shell = nullptr;
    auto built = GtkShell::create(argc, argv, std::move(context.value()), shell_hooks(*app, shell),
                                  test_options(arguments));
    if (!built) {
        std::fprintf(stderr, "не удалось запустить окно: %s\n", built.error().c_str());
        return kNoWindowExitCode;
    }
    // Never destroyed, like App: workers may still emit while the process ends.
    shell = built.value().release();

    auto setup = [&]() -> Result<void> {
        try {
            std::thread(warm_up_syntaxes).detach();
        } catch (const std::system_error& error) {
            return Result<void>::failure(std::string("не удалось запустить поток: ") + error.what());
        }
        auto window = shell->create_main_window();
        if (!window) return window;
        queue_pending_paths(*app, *shell,
                            collect_path_arguments(static_cast<int>(argument_pointers.size()),
                                                   argument_pointers.data()));
        return Result<void>::success();
    };
    int code = shell->run(setup);
    on_exit(*app);
    return code;
}

}  // namespace scriptory
