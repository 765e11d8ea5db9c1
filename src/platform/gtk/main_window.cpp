// The window "main" and its web view: close requests, navigations, new windows, script
// dialogs, full-screen state and size changes.
#include "platform/gtk/shell_state.hpp"

namespace scriptory {

namespace {

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto& state = *static_cast<GtkShell::State*>(data);
    bool allow = !state.hooks.close_requested || state.hooks.close_requested();
    return allow ? FALSE : TRUE;  // TRUE keeps the window
}

void on_window_destroyed(GtkWidget*, gpointer data) {
    auto& state = *static_cast<GtkShell::State*>(data);
    state.window = nullptr;
    state.view = nullptr;
    end_loop(state);  // the only window is gone
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    auto& state = *static_cast<GtkShell::State*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);  // no other window ever opens
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string address = uri ? uri : "";
    if (!state.hooks.navigation || state.hooks.navigation(address)) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Every request of the page for another window (window.open) is refused: nothing opens.
GtkWidget* refuse_new_window(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer) {
    return TRUE;  // alert, confirm and prompt show nothing
}

void on_view_close(WebKitWebView*, gpointer data) {
    auto& state = *static_cast<GtkShell::State*>(data);
    if (state.window) gtk_widget_destroy(GTK_WIDGET(state.window));
}

// A crashed page would leave a blank window that cannot even answer a close request: start
// the page again. Its start-up offers the draft it had kept.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    webkit_web_view_load_uri(view, kPageAddress);
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto& state = *static_cast<GtkShell::State*>(data);
    state.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
}

gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
    auto& state = *static_cast<GtkShell::State*>(data);
    int scale = gtk_widget_get_scale_factor(widget);
    int width = event->width * scale;
    int height = event->height * scale;
    if (width != state.last_width || height != state.last_height) {
        state.last_width = width;
        state.last_height = height;
        Json size = Json::object();
        size["width"] = width;
        size["height"] = height;
        state.shell->emit("window-resized", size);
    }
    return FALSE;
}

}  // namespace

void connect_window_signals(GtkShell::State& state) {
    g_signal_connect(state.window, "delete-event", G_CALLBACK(on_delete_event), &state);
    g_signal_connect(state.window, "destroy", G_CALLBACK(on_window_destroyed), &state);
    g_signal_connect(state.window, "window-state-event", G_CALLBACK(on_window_state), &state);
    g_signal_connect(state.window, "configure-event", G_CALLBACK(on_configure), &state);
    g_signal_connect(state.view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
    g_signal_connect(state.view, "create", G_CALLBACK(refuse_new_window), &state);
    g_signal_connect(state.view, "script-dialog", G_CALLBACK(on_script_dialog), &state);
    g_signal_connect(state.view, "close", G_CALLBACK(on_view_close), &state);
    connect_file_drop(state);
    g_signal_connect(state.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     &state);
}

}  // namespace scriptory
