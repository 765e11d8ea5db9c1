// The system's open and save dialogs. They are shown on the main thread, modal to the window
// "main", while the worker that asked waits for the answer.
#include <future>
#include <memory>

#include "commands/utf8.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/shell_state.hpp"

namespace scriptory {

namespace {

using Chosen = std::optional<std::string>;

struct ChooserJob {
    std::promise<Chosen> answer;
};

GtkFileFilter* file_filter(const FileFilter& filter) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions)
        gtk_file_filter_add_pattern(gtk_filter, case_insensitive_pattern(extension).c_str());
    return gtk_filter;
}

// A chosen item that is not a local file answers none, like a cancel.
Chosen chosen_path(GtkFileChooser* chooser) {
    GFile* file = gtk_file_chooser_get_file(chooser);
    if (!file) return std::nullopt;
    char* path = g_file_get_path(file);
    g_object_unref(file);
    if (!path) return std::nullopt;
    std::string text = lossy_utf8(path);
    g_free(path);
    return text;
}

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<ChooserJob> job(static_cast<ChooserJob*>(data));
    Chosen chosen;
    if (response == GTK_RESPONSE_ACCEPT) chosen = chosen_path(GTK_FILE_CHOOSER(dialog));
    job->answer.set_value(std::move(chosen));
    g_object_unref(dialog);
}

void show_chooser(GtkShell::State& state, const FileDialogRequest& request, ChooserJob* job) {
    bool save = request.kind == FileDialogRequest::Kind::Save;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        request.title.c_str(), state.window,
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    for (const auto& filter : request.filters) gtk_file_chooser_add_filter(chooser, file_filter(filter));
    // A folder that does not exist leaves the start to the system.
    if (request.start_dir) gtk_file_chooser_set_current_folder(chooser, request.start_dir->c_str());
    if (save) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        gtk_file_chooser_set_current_name(chooser, request.preset_name.value_or("").c_str());
    }
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), job);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

Result<std::optional<std::string>> GtkShell::choose_file(const FileDialogRequest& request) {
    // Waiting here on the main thread would stop the very loop that shows the dialog.
    if (g_main_context_is_owner(g_main_context_default()))
        return Result<Chosen>::failure("диалог выбора файла нельзя ждать в потоке окна");
    auto* job = new ChooserJob;
    std::future<Chosen> answer = job->answer.get_future();
    State* state = state_.get();
    post_to_main_thread([state, request, job] { show_chooser(*state, request, job); });
    return answer.get();
}

}  // namespace scriptory
