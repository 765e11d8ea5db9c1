// The few operations of its own window that the page may use: title, theme, full-screen state,
// moving by a drag region and the maximise toggle. Nothing else of the window is reachable.
#include "platform/gtk/shell_state.hpp"

namespace scriptory {

namespace {

Answer set_title(GtkShell::State& state, const Json& args) {
    auto title = args.find("title");
    if (title == args.end() || !title->is_string())
        return Answer::failure("заголовок окна должен быть строкой");
    gtk_window_set_title(state.window, title->get<std::string>().c_str());
    return Answer::success();
}

Answer set_theme(GtkShell::State& state, const Json& args) {
    auto theme = args.find("theme");
    gboolean dark = state.system_prefers_dark;
    if (theme != args.end() && theme->is_string()) {
        const auto& name = theme->get_ref<const std::string&>();
        if (name == "dark") dark = TRUE;
        else if (name == "light") dark = FALSE;
        else return Answer::failure("неизвестная тема окна: " + name);
    } else if (theme != args.end() && !theme->is_null()) {
        return Answer::failure("тема окна должна быть строкой или null");
    }
    // Setting the property, even to the value it holds, makes GTK load its theme again: tens of
    // milliseconds of the main thread, at every start of the page, ahead of its next requests.
    GtkSettings* settings = gtk_settings_get_default();
    gboolean current = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
    if (!current != !dark) g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
    return Answer::success();
}

Answer start_dragging(GtkShell::State& state) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(state.window));
    if (!gdk_window) return Answer::failure("окно ещё не показано");
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return Answer::failure("нет указателя для перемещения окна");
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(state.window, 1, x, y, GDK_CURRENT_TIME);
    return Answer::success();
}

Answer toggle_maximize(GtkShell::State& state) {
    if (gtk_window_is_maximized(state.window)) gtk_window_unmaximize(state.window);
    else gtk_window_maximize(state.window);
    return Answer::success();
}

}  // namespace

Answer run_window_operation(GtkShell::State& state, const std::string& name, const Json& args) {
    if (!state.window) return Answer::failure("окно ещё не создано");
    if (!args.is_object()) return Answer::failure("аргументы операции окна должны быть записью");
    if (name == "set_title") return set_title(state, args);
    if (name == "set_theme") return set_theme(state, args);
    if (name == "is_fullscreen") return Answer::success(state.fullscreen);
    if (name == "start_dragging") return start_dragging(state);
    if (name == "toggle_maximize") return toggle_maximize(state);
    return Answer::failure("неизвестная операция окна: " + name);
}

}  // namespace scriptory
