// Handing addresses to the system's default handlers, and showing a file selected in the file
// manager through the desktop's common D-Bus interface.
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/shell_state.hpp"

namespace scriptory {

namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
// A limit for each query. file_manager_reachable may make two of them, so a silent bus can hold
// the main thread for about 2 seconds.
constexpr int kBusQueryTimeoutMs = 1000;

// Needs the main thread because it uses the default display. The launch context ties the started
// program to that display; it comes with a reference that is dropped right after the launch.
Result<void> launch_default_for(const char* uri) {
    GdkAppLaunchContext* launch = gdk_display_get_app_launch_context(gdk_display_get_default());
    GError* error = nullptr;
    bool launched = g_app_info_launch_default_for_uri(uri, G_APP_LAUNCH_CONTEXT(launch), &error);
    g_object_unref(launch);
    if (launched) return Result<void>::success();
    // Copied before the error is cleared, since clearing frees the message.
    std::string text = error ? error->message : "не удалось открыть адрес";
    g_clear_error(&error);
    return Result<void>::failure(std::move(text));
}

std::string file_uri(const std::string& path) {
    char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri ? uri : "";
    g_free(uri);
    return text;
}

// The fallback when no file manager can select the file: the folder opens in its default handler
// with nothing selected. "/docs/a.md" opens "/docs"; a bare "a.md" has the parent ".", which is
// not absolute, and so fails.
Result<void> open_parent_folder(const std::string& path) {
    char* parent = g_path_get_dirname(path.c_str());
    std::string uri = file_uri(parent);
    g_free(parent);
    if (uri.empty()) return Result<void>::failure("не удалось открыть папку файла");
    return launch_default_for(uri.c_str());
}

// Asks the bus daemon (which answers at once) so that the main thread never waits on a file
// manager that is slow to start.
bool bus_call_answers_true(GDBusConnection* bus, const char* method, GVariant* args,
                           const GVariantType* reply_type, bool (*check)(GVariant*)) {
    // The reply type is checked by the call itself: a reply of another shape counts as an error
    // and gives null, so the check functions can unpack without testing. A timeout or any other
    // bus error also ends up as "no".
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, args,
        reply_type, G_DBUS_CALL_FLAGS_NONE, kBusQueryTimeoutMs, nullptr, nullptr);
    if (!reply) return false;
    bool yes = check(reply);
    g_variant_unref(reply);
    return yes;
}

// True when the file manager's name is already owned or when the bus can start a program for it on
// demand. The list of activatable names is fetched only if nobody owns the name now.
bool file_manager_reachable(GDBusConnection* bus) {
    auto owned = [](GVariant* reply) {
        gboolean has_owner = FALSE;
        g_variant_get(reply, "(b)", &has_owner);
        return has_owner == TRUE;
    };
    auto activatable = [](GVariant* reply) {
        GVariantIter* names = nullptr;
        g_variant_get(reply, "(as)", &names);
        const char* name = nullptr;
        bool found = false;
        // "&s" lends a pointer into the reply instead of copying, so leaving the loop early on a
        // match has nothing to free.
        while (!found && g_variant_iter_next(names, "&s", &name))
            found = g_strcmp0(name, kFileManagerName) == 0;
        g_variant_iter_free(names);
        return found;
    };
    return bus_call_answers_true(bus, "NameHasOwner", g_variant_new("(s)", kFileManagerName),
                                 G_VARIANT_TYPE("(b)"), owned) ||
           bus_call_answers_true(bus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"),
                                 activatable);
}

// Holds its own copy of the path, because the answer to ShowItems arrives after
// reveal_on_main_thread has returned and the caller's string may be gone.
struct RevealJob {
    std::string path;
};

void on_show_items_answered(GObject* source, GAsyncResult* result, gpointer data) {
    auto* job = static_cast<RevealJob*>(data);
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (reply) g_variant_unref(reply);
    else (void)open_parent_folder(job->path);  // the file manager failed after all
    delete job;
}

// Success means only that the request was sent or that the parent folder was launched. If the file
// manager later refuses, on_show_items_answered opens the folder and its result reaches nobody.
Result<void> reveal_on_main_thread(const std::string& path) {
    std::string uri = file_uri(path);
    if (uri.empty()) return Result<void>::failure("не удалось показать файл: путь не абсолютный");
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus || !file_manager_reachable(bus)) {
        if (bus) g_object_unref(bus);
        return open_parent_folder(path);
    }
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&items, "s", uri.c_str());
    // Sent asynchronously so that a file manager still starting up does not block the main loop.
    // Building the "(ass)" arguments uses up the builder, so it needs no clearing, and the job
    // belongs to the callback, which deletes it.
    g_dbus_connection_call(bus, kFileManagerName, kFileManagerPath, kFileManagerName, "ShowItems",
                           g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                           nullptr, on_show_items_answered, new RevealJob{path});
    // The pending call keeps the connection alive by itself, so this reference can go before the
    // answer comes.
    g_object_unref(bus);
    return Result<void>::success();
}

}  // namespace

// Both run on the main thread, where GTK and the launch context live, whichever thread asks.
Result<void> GtkShell::open_address(const std::string& address) {
    // Capturing by reference is sound here because run_on_main_thread returns only after the work
    // has run, and the caller's string lives until then. The same holds for reveal_path.
    return run_on_main_thread([&address] { return launch_default_for(address.c_str()); });
}

Result<void> GtkShell::reveal_path(const std::string& path) {
    return run_on_main_thread([&path] { return reveal_on_main_thread(path); });
}

}  // namespace scriptory
