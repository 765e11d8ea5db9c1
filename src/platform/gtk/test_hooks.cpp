// Test builds only: WebDriver may drive the window "main", and a local socket runs scripts in
// the page for tests that start the program directly. Release builds compile none of it.
#include "platform/gtk/shell_state.hpp"

#ifdef SCRIPTORY_TEST_HOOKS
#include <gio/gunixsocketaddress.h>
#include <glib/gstdio.h>

#include <thread>
#endif

namespace scriptory {

#ifdef SCRIPTORY_TEST_HOOKS

namespace {

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    auto& state = *static_cast<GtkShell::State*>(data);
    return state.view;  // the one window; the driver never gets another
}

// Runs when a driver opens a session. The session asks for its web view through its own signal, so
// the handler is connected to each session and not to the web context.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto& state = *static_cast<GtkShell::State*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, state.context.identity.product.data());
    webkit_application_info_set_version(info, 0, 1, 0);
    webkit_automation_session_set_application_info(session, info);
    // The session keeps its own reference to the info, so the one made here is dropped.
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), &state);
}

// One connection, one request line of JSON, one answer line {"ok": true, "value": ...} or
// {"ok": false, "error": "..."}. Requests:
//   {"script": "<body of an async function>"}   runs in the page; its awaited result
//   {"emit_from_worker": {"event": E, "count": N}} one worker thread emits E with {"n": 0..N-1}
//   {"print_to_file": {"path": P, "paper": NAME}} prints the page as the print dialog's answer
//                                                 does, to the PDF file P on the GTK paper NAME;
//                                                 answered when the file is written or the
//                                                 print failed
struct ControlRequest {
    // Owns one reference to the connection and one to its input stream. It is created in
    // on_control_connection, passed along as callback data and deleted by write_control_answer, so
    // each way of handling a request has to end in exactly one call of that function.
    GSocketConnection* connection;
    GDataInputStream* input;
};

// Ends the request: writes the line, closes the connection and frees everything, so the pointer
// must not be used afterwards. Write and close errors are ignored so that a client that has
// already left does not stop the cleanup.
void write_control_answer(ControlRequest* request, const Json& answer) {
    std::string line = json_text(answer) + "\n";
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(request->connection));
    g_output_stream_write_all(out, line.data(), line.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(request->connection), nullptr, nullptr);
    g_object_unref(request->input);
    g_object_unref(request->connection);
    delete request;
}

void on_script_finished(GObject* source, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<ControlRequest*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(source), result, &error);
    Json answer = Json::object();
    // No value means that the script threw, its promise was rejected or the call itself failed;
    // the message then goes to the client as the error.
    if (!value) {
        answer["ok"] = false;
        answer["error"] = error ? error->message : "неизвестная ошибка";
        g_clear_error(&error);
    } else {
        // Undefined has no JSON form, so a script that returns nothing is answered with "value":
        // null. So is a value that can't be turned into JSON.
        char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
        answer["ok"] = true;
        // The last argument turns exceptions off, since an exception must not pass through GLib's
        // C callback frames.
        answer["value"] = json ? Json::parse(json, nullptr, false) : Json();
        g_free(json);
        g_object_unref(value);
    }
    write_control_answer(request, answer);
}

// Takes the same path as the dialog's answer, through print_chosen, so margins, layout and the
// "print-failed" event are covered too. The request stays open until the print reports its end.
void print_to_file(GtkShell::State& state, const std::string& path, const std::string& paper,
                   ControlRequest* request) {
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    GtkPageSetup* chosen = gtk_page_setup_new();
    // A null name asks GTK for its default paper, so a request without "paper" still prints. With
    // a name such as "iso_a4" that paper is used.
    GtkPaperSize* size = gtk_paper_size_new(paper.empty() ? nullptr : paper.c_str());
    gtk_page_setup_set_paper_size_and_default_margins(chosen, size);
    gtk_paper_size_free(size);
    print_chosen(state, state.view, settings, chosen, [request](const char* error) {
        if (error) return write_control_answer(request, Json{{"ok", false}, {"error", error}});
        write_control_answer(request, Json{{"ok", true}, {"value", nullptr}});
    });
    // Can be released while the print is still running: print_page works on its own copies of the
    // settings and the page setup.
    g_object_unref(chosen);
    g_object_unref(settings);
}

void on_control_line(GObject* source, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<ControlRequest*>(data);
    // The callback data is already taken by the request, so the state travels as data attached to
    // the input stream.
    auto* state = static_cast<GtkShell::State*>(g_object_get_data(source, "scriptory-state"));
    gsize length = 0;
    char* line = g_data_input_stream_read_line_finish_utf8(G_DATA_INPUT_STREAM(source), result,
                                                           &length, nullptr);
    // A closed connection, a line that is not valid UTF-8 and malformed JSON all yield a value
    // that is not an object, so the single check below covers them.
    Json message = line ? Json::parse(std::string_view(line, length), nullptr, false) : Json();
    g_free(line);
    auto fail = [request](const char* text) {
        write_control_answer(request, Json{{"ok", false}, {"error", text}});
    };
    if (!message.is_object()) return fail("запрос не в формате JSON");
    // The keys are tried in a fixed order and the first one found wins: a message with both
    // "emit_from_worker" and "script" emits the events and never runs the script.
    if (auto emit = message.find("emit_from_worker"); emit != message.end()) {
        std::string event = emit->value("event", "");
        int count = emit->value("count", 0);
        GtkShell* shell = state->shell;
        // The thread captures copies of the event name and the count, because the message dies
        // with this function. With a count of 3 it emits {"n": 0}, {"n": 1} and {"n": 2} in that
        // order; with 0 it emits nothing.
        std::thread([shell, event, count] {
            for (int n = 0; n < count; ++n) shell->emit(event, Json{{"n", n}});
        }).detach();
        // Answered without waiting for the thread, so a test can't take this line as proof that
        // the events have arrived.
        return write_control_answer(request, Json{{"ok", true}, {"value", nullptr}});
    }
    if (auto print = message.find("print_to_file"); print != message.end()) {
        if (!state->view) return fail("нет окна");
        return print_to_file(*state, print->value("path", ""), print->value("paper", ""), request);
    }
    auto script = message.find("script");
    if (script == message.end() || !script->is_string()) return fail("нет сценария");
    // The view becomes null when the window is destroyed, while the socket goes on accepting
    // connections.
    if (!state->view) return fail("нет окна");
    const auto& body = script->get_ref<const std::string&>();
    // The text is the body of a function and not an expression, so a script needs "return" to hand
    // back a result. The request goes along as callback data, and on_script_finished answers it.
    webkit_web_view_call_async_javascript_function(state->view, body.data(),
                                                   static_cast<gssize>(body.size()), nullptr,
                                                   nullptr, nullptr, nullptr, on_script_finished,
                                                   request);
}

gboolean on_control_connection(GSocketService*, GSocketConnection* connection, GObject*,
                               gpointer data) {
    // The signal only lends the connection; without this reference it would be closed when the
    // handler returns, before the line has been read.
    auto* request = new ControlRequest{G_SOCKET_CONNECTION(g_object_ref(connection)), nullptr};
    request->input = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection)));
    g_object_set_data(G_OBJECT(request->input), "scriptory-state", data);
    // Reads a single line without blocking the main loop. No second read is ever started, so a
    // client needs a new connection for each request.
    g_data_input_stream_read_line_async(request->input, G_PRIORITY_DEFAULT, nullptr,
                                        on_control_line, request);
    return TRUE;
}

// The handler keeps a pointer to the state, so the state must outlive the service's connections.
void start_control_socket(GtkShell::State& state) {
    const std::string& path = state.options.control_socket;
    // A socket file left by an earlier run would make binding to the same path fail. A missing
    // file is no problem, as the result is ignored.
    g_unlink(path.c_str());
    GSocketService* service = g_socket_service_new();
    GSocketAddress* address = g_unix_socket_address_new(path.c_str());
    GError* error = nullptr;
    // A failure is printed and the program goes on without a reachable socket; tests then see the
    // message on stderr and a connection that fails.
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                       G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error)) {
        g_printerr("control socket %s: %s\n", path.c_str(), error->message);
        g_clear_error(&error);
    }
    g_object_unref(address);
    g_signal_connect(service, "incoming", G_CALLBACK(on_control_connection), &state);
    g_socket_service_start(service);  // kept until the process ends
}

}  // namespace

// The two hooks are independent, and either may be on alone. The web context must already exist
// when automation is requested, since both the permission and the signal belong to it.
void enable_test_hooks(GtkShell::State& state) {
    if (state.options.automation) {
        webkit_web_context_set_automation_allowed(state.web_context, TRUE);
        g_signal_connect(state.web_context, "automation-started", G_CALLBACK(on_automation_started),
                         &state);
    }
    if (!state.options.control_socket.empty()) start_control_socket(state);
}

bool automation_enabled(const GtkShell::State& state) { return state.options.automation; }

#else

// Same signatures as the test versions, so callers need no conditional code of their own; the
// options are not looked at in this build.
void enable_test_hooks(GtkShell::State&) {}
bool automation_enabled(const GtkShell::State&) { return false; }

#endif

}  // namespace scriptory
