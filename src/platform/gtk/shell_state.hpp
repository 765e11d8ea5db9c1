#pragma once
// What the GTK shell's pieces share. Main thread only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <future>
#include <string>

#include "platform/gtk/gtk_shell.hpp"
#include "platform/text_answers.hpp"

namespace scriptory {

struct GtkShell::State {
    GtkShell* shell = nullptr;
    AppContext context;
    ShellHooks hooks;
    ShellOptions options;
    WebKitWebContext* web_context = nullptr;
    WebKitUserContentManager* content_manager = nullptr;
    GtkWindow* window = nullptr;  // the window "main"
    WebKitWebView* view = nullptr;
    bool loop_running = false;
    int exit_code = 0;
    bool fullscreen = false;
    int last_width = -1;  // physical pixels, last told to the page
    int last_height = -1;
    gboolean system_prefers_dark = FALSE;
    std::future<std::string> fonts_sheet;  // from page_fonts_sheet, computed while GTK starts
    // Shared with the calls still running on workers, which may answer after the shell is gone.
    std::shared_ptr<TextAnswers> text_answers = std::make_shared<TextAnswers>();
};

// Where the window "main" opens the page.
inline constexpr const char* kPageAddress = "app://localhost/index.html";

// Ends the window loop (once) with the exit code already held.
void end_loop(GtkShell::State& state);

// The three schemes of the page, registered once on the web context.
void register_page_schemes(GtkShell::State& state);

// The bridge's window operations on the window "main"; an error text for an unknown one.
Answer run_window_operation(GtkShell::State& state, const std::string& name, const Json& args);

// Signals of the window "main" and its web view.
void connect_window_signals(GtkShell::State& state);

// Files dragged onto the web view from other programs, told through the file_drag hook.
void connect_file_drop(GtkShell::State& state);

// Prints the page of `view` with `settings` (the printer and its choices) on the paper of
// `chosen`, keeping the stylesheet's margins and sizes; `done` (may be empty) hears how it went:
// null, or the error text.
void print_page(WebKitWebView* view, GtkPrintSettings* settings, GtkPageSetup* chosen,
                std::function<void(const char* error)> done);

// print_page as the print dialog's answer: a failure is also told to the page, as the event
// "print-failed" with the error text.
void print_chosen(GtkShell::State& state, WebKitWebView* view, GtkPrintSettings* settings,
                  GtkPageSetup* chosen, std::function<void(const char* error)> done);

// Test builds only: WebDriver automation and the control socket; no-ops otherwise.
void enable_test_hooks(GtkShell::State& state);
bool automation_enabled(const GtkShell::State& state);

// Finishes a scheme request on the main thread with the answer.
void finish_scheme_request(WebKitURISchemeRequest* request, SchemeAnswer answer);

}  // namespace scriptory
