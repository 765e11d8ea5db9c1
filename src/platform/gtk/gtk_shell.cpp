#include "platform/gtk/gtk_shell.hpp"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <future>
#include <system_error>

#include "platform/gtk/bridge_script.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/shell_state.hpp"
#include "platform/page_fonts.hpp"

namespace scriptory {

namespace {

constexpr int kInnerWidth = 1280;
constexpr int kInnerHeight = 820;
constexpr int kMinWidth = 720;
constexpr int kMinHeight = 480;

std::string no_display_reason() {
    const char* name = gdk_get_display_arg_name();
    if (!name || !*name) name = g_getenv("WAYLAND_DISPLAY");
    if (!name || !*name) name = g_getenv("DISPLAY");
    if (!name || !*name) return "не задан дисплей (нет DISPLAY и WAYLAND_DISPLAY)";
    return std::string("не удалось подключиться к дисплею «") + name + "»";
}

// The window icon comes from the packed page's icon.png; without it start-up goes on.
void set_default_icon(const AppContext& context) {
    auto report = [](const std::string& reason) {
        std::fprintf(stderr, "не удалось загрузить значок окна: %s\n", reason.c_str());
    };
    auto bytes = packed_asset_bytes(*context.assets, "/icon.png");
    if (!bytes) return report("нет icon.png среди ресурсов страницы");
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    bool loaded = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()),
                                          bytes->size(), &error) &&
                  gdk_pixbuf_loader_close(loader, &error);
    if (loaded) {
        gtk_window_set_default_icon(gdk_pixbuf_loader_get_pixbuf(loader));
    } else {
        if (!error) gdk_pixbuf_loader_close(loader, nullptr);
        report(error ? error->message : "неизвестная ошибка");
        g_clear_error(&error);
    }
    g_object_unref(loader);
}

// The page's editor parses a document in the background while the page is idle. Without idle
// callbacks it falls back to timers that each parse for 100 ms: in a large document every one of
// them is a frozen frame. WebKitGTK has the callbacks, off by default.
void enable_idle_callbacks(WebKitSettings* settings) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (g_strcmp0(webkit_feature_get_identifier(feature), "RequestIdleCallback") == 0) {
            webkit_settings_set_feature_enabled(settings, feature, TRUE);
        }
    }
    webkit_feature_list_unref(features);
}

WebKitSettings* page_settings(bool test_build) {
    WebKitSettings* settings = webkit_settings_new();
    enable_idle_callbacks(settings);
    webkit_settings_set_enable_developer_extras(settings, test_build);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, test_build);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    return settings;
}

// The stacks without this machine's missing families, as a user stylesheet that outranks the
// page's own declarations of them; the page's first layout then looks up only families that
// can be chosen.
void add_fonts_sheet(GtkShell::State& state) {
    if (!state.fonts_sheet.valid()) return;
    std::string sheet;
    try {
        sheet = state.fonts_sheet.get();
    } catch (const std::exception&) {
        return;  // the stacks as written show the same fonts
    }
    if (sheet.empty()) return;
    WebKitUserStyleSheet* style = webkit_user_style_sheet_new(
        sheet.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(state.content_manager, style);
    webkit_user_style_sheet_unref(style);
}

#ifdef SCRIPTORY_TEST_HOOKS
constexpr bool kTestBuild = true;
#else
constexpr bool kTestBuild = false;
#endif

}  // namespace

void end_loop(GtkShell::State& state) {
    if (!state.loop_running) return;
    state.loop_running = false;
    gtk_main_quit();
}

GtkShell::GtkShell(std::unique_ptr<State> state) : state_(std::move(state)) {
    state_->shell = this;
}

GtkShell::~GtkShell() = default;

Result<std::unique_ptr<GtkShell>> GtkShell::create(int& argc, char**& argv, AppContext context,
                                                   ShellHooks hooks, ShellOptions options) {
    g_set_prgname("scriptory");
    g_set_application_name(context.identity.product.data());
    // Asked of fontconfig while GTK connects to the display; the window waits for it. Without a
    // thread for it the page keeps the stacks as written and only starts slower.
    const PackedAssetTable* assets = context.assets;
    std::future<std::string> fonts_sheet;
    try {
        fonts_sheet = std::async(std::launch::async, [assets] { return page_fonts_sheet(*assets); });
    } catch (const std::system_error&) {
    }
    if (!gtk_init_check(&argc, &argv))
        return Result<std::unique_ptr<GtkShell>>::failure(no_display_reason());

    auto state = std::make_unique<State>();
    state->fonts_sheet = std::move(fonts_sheet);
    state->context = std::move(context);
    state->hooks = std::move(hooks);
    state->options = std::move(options);
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 &state->system_prefers_dark, nullptr);

    state->web_context = webkit_web_context_new();
    register_page_schemes(*state);
    state->content_manager = webkit_user_content_manager_new();
    WebKitUserScript* bridge = webkit_user_script_new(
        kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(state->content_manager, bridge);
    webkit_user_script_unref(bridge);
    enable_test_hooks(*state);
    set_default_icon(state->context);
    return std::unique_ptr<GtkShell>(new GtkShell(std::move(state)));
}

Result<void> GtkShell::create_main_window() {
    State& state = *state_;
    if (state.window) return Result<void>::failure("окно «main» уже создано");
    add_fonts_sheet(state);
    WebKitSettings* settings = page_settings(kTestBuild);
    GtkWidget* view = GTK_WIDGET(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", state.web_context, "user-content-manager",
        state.content_manager, "settings", settings, "is-controlled-by-automation",
        automation_enabled(state) ? TRUE : FALSE, nullptr));
    g_object_unref(settings);
    if (!view) return Result<void>::failure("не удалось создать веб-представление");

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_role(GTK_WINDOW(window), "main");
    gtk_window_set_title(GTK_WINDOW(window), state.context.identity.product.data());
    gtk_window_set_default_size(GTK_WINDOW(window), kInnerWidth, kInnerHeight);
    GdkGeometry minimum{};
    minimum.min_width = kMinWidth;
    minimum.min_height = kMinHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_container_add(GTK_CONTAINER(window), view);

    state.window = GTK_WINDOW(window);
    state.view = WEBKIT_WEB_VIEW(view);
    connect_window_signals(state);
    webkit_web_view_load_uri(state.view, kPageAddress);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(view);
    return Result<void>::success();
}

int GtkShell::run(const std::function<Result<void>()>& on_ready) {
    State& state = *state_;
    struct Ready {
        const std::function<Result<void>()>* hook;
        State* state;
    } ready{&on_ready, &state};
    // First in the loop, ahead of any input or automation request.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
            auto& started = *static_cast<Ready*>(data);
            auto result = (*started.hook)();
            if (!result) {
                std::fprintf(stderr, "запуск остановлен: %s\n", result.error().c_str());
                started.state->exit_code = 1;
                end_loop(*started.state);
            }
            return G_SOURCE_REMOVE;
        },
        &ready, nullptr);
    // Asked to stop by the system (logout, kill): the loop ends as after the last window, so
    // the exit handler still keeps the unsaved draft.
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(
            signal_number,
            [](gpointer data) -> gboolean {
                end_loop(*static_cast<State*>(data));
                return G_SOURCE_CONTINUE;
            },
            &state);
    state.loop_running = true;
    gtk_main();
    state.loop_running = false;
    return state.exit_code;
}

void GtkShell::exit_loop(int code) {
    State* state = state_.get();
    post_to_main_thread([state, code] {
        state->exit_code = code;
        end_loop(*state);
    });
}

void GtkShell::close_main_window() {
    State* state = state_.get();
    post_to_main_thread([state] {
        if (state->window) gtk_window_close(state->window);
    });
}

void GtkShell::emit(std::string_view event, const Json& payload) {
    std::string script = "window.__scriptory&&window.__scriptory._emit(" +
                         json_text(Json(std::string(event))) + "," + json_text(payload) + ")";
    State* state = state_.get();
    post_to_main_thread([state, script = std::move(script)] {
        if (!state->view) return;  // no page to tell; emission errors are ignored
        webkit_web_view_evaluate_javascript(state->view, script.data(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    });
}

}  // namespace scriptory
