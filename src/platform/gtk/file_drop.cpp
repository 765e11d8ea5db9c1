// Files dragged onto the web view from other programs become "drag" reports: enter, over,
// leave and drop. Drags that start inside the page, or carry no file list, stay the web view's.
#include "commands/utf8.hpp"
#include "platform/gtk/shell_state.hpp"

namespace scriptory {

namespace {

constexpr const char* kUriList = "text/uri-list";
// GTK sends a leave just before every drop; a leave is only told when no drop follows soon.
constexpr guint kLeaveDelayMs = 150;

struct FileDrop {
    GtkShell::State* state;
    GdkDragContext* drag = nullptr;  // the outside file drag being followed, referenced
    guint leave_timer = 0;
    bool awaiting_data = false;
    double drop_x = 0;
    double drop_y = 0;
};

void report(FileDrop& drop, DragPayload payload) {
    if (drop.state->hooks.file_drag) drop.state->hooks.file_drag(payload);
}

bool carries_file_list(GdkDragContext* context) {
    GdkAtom uri_list = gdk_atom_intern_static_string(kUriList);
    for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next)
        if (GDK_POINTER_TO_ATOM(target->data) == uri_list) return true;
    return false;
}

bool is_outside_file_drag(GdkDragContext* context) {
    return gtk_drag_get_source_widget(context) == nullptr && carries_file_list(context);
}

void cancel_leave(FileDrop& drop) {
    if (drop.leave_timer) g_source_remove(drop.leave_timer);
    drop.leave_timer = 0;
}

void forget_drag(FileDrop& drop) {
    cancel_leave(drop);
    g_clear_object(&drop.drag);
    drop.awaiting_data = false;
}

void tell_leave_now(FileDrop& drop) {
    forget_drag(drop);
    report(drop, {DragPayload::State::Leave, 0, 0, {}});
}

void follow(FileDrop& drop, GdkDragContext* context) {
    if (drop.drag == context) {
        cancel_leave(drop);  // it came back before the leave was told
        return;
    }
    if (drop.drag) tell_leave_now(drop);
    drop.drag = GDK_DRAG_CONTEXT(g_object_ref(context));
    report(drop, {DragPayload::State::Enter, 0, 0, {}});
}

GdkDragAction copy_if_offered(GdkDragContext* context) {
    if (gdk_drag_context_get_actions(context) & GDK_ACTION_COPY) return GDK_ACTION_COPY;
    return gdk_drag_context_get_suggested_action(context);
}

// Window pixels (GTK's logical pixels) per CSS pixel of the page. The web view zooms the page by
// its zoom level times the desktop's font scaling, the screen's resolution over 96 dpi
// (GDK_DPI_SCALE, Xft.dpi); the display's scale factor is already out of GTK's positions.
double page_zoom(GtkWidget* view) {
    double zoom = webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(view));
    double dpi = gdk_screen_get_resolution(gtk_widget_get_screen(view));
    if (dpi > 0) zoom *= dpi / 96.0;
    return zoom > 0 ? zoom : 1.0;
}

// GTK's positions are logical pixels from the web view's corner; the page wants its CSS pixels.
gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                        gpointer data) {
    auto& drop = *static_cast<FileDrop*>(data);
    if (!is_outside_file_drag(context)) return FALSE;
    follow(drop, context);
    double zoom = page_zoom(widget);
    report(drop, {DragPayload::State::Over, x / zoom, y / zoom, {}});
    gdk_drag_status(context, copy_if_offered(context), time);
    return TRUE;
}

void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
    auto& drop = *static_cast<FileDrop*>(data);
    if (context != drop.drag) return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    cancel_leave(drop);
    drop.leave_timer = g_timeout_add(kLeaveDelayMs, [](gpointer pending) -> gboolean {
        auto& left = *static_cast<FileDrop*>(pending);
        left.leave_timer = 0;
        tell_leave_now(left);
        return G_SOURCE_REMOVE;
    }, &drop);
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                      gpointer data) {
    auto& drop = *static_cast<FileDrop*>(data);
    if (!is_outside_file_drag(context)) return FALSE;
    follow(drop, context);
    drop.awaiting_data = true;
    double zoom = page_zoom(widget);
    drop.drop_x = x / zoom;
    drop.drop_y = y / zoom;
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
    return TRUE;
}

// Local files only, in the order given; a path that is not valid UTF-8 is shown with U+FFFD.
std::vector<std::string> dropped_paths(GtkSelectionData* selection) {
    std::vector<std::string> paths;
    gchar** uris = gtk_selection_data_get_uris(selection);
    for (gchar** uri = uris; uri && *uri; ++uri) {
        gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
        if (!path) continue;
        paths.push_back(lossy_utf8(path));
        g_free(path);
    }
    g_strfreev(uris);
    return paths;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                           GtkSelectionData* selection, guint, guint time, gpointer data) {
    auto& drop = *static_cast<FileDrop*>(data);
    if (context != drop.drag || !drop.awaiting_data) return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    std::vector<std::string> paths = dropped_paths(selection);
    bool any = !paths.empty();
    gtk_drag_finish(context, any, FALSE, time);
    if (!any) return tell_leave_now(drop);  // nothing the page could open
    DragPayload payload{DragPayload::State::Drop, drop.drop_x, drop.drop_y, std::move(paths)};
    forget_drag(drop);
    report(drop, std::move(payload));
}

}  // namespace

void connect_file_drop(GtkShell::State& state) {
    auto* drop = new FileDrop{&state};
    GtkWidget* view = GTK_WIDGET(state.view);
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), drop);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), drop);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), drop);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), drop);
    // Freed with the web view.
    g_object_weak_ref(G_OBJECT(view), [](gpointer owned, GObject*) {
        auto* gone = static_cast<FileDrop*>(owned);
        forget_drag(*gone);
        delete gone;
    }, drop);
}

}  // namespace scriptory
