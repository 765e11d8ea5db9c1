// The page's three schemes: its own assets (app), the command bridge (ipc) and local images
// (mdfile). Requests arrive on the main thread; answers computed elsewhere come back to it.
#include <libsoup/soup.h>

#include "platform/bridge_request.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/shell_state.hpp"

namespace scriptory {

namespace {

// Used both for the security settings and for registering the handler in register_page_schemes, so
// the two can't drift apart.
constexpr const char* kLocalFileScheme = "mdfile";

// Wraps the bytes without copying them. The string moves to the heap because the GBytes points
// straight into its buffer, and a short string keeps its characters inside the object itself; the
// free function deletes it once nothing reads the bytes any more.
GInputStream* stream_of(std::string bytes) {
    auto* owned = new std::string(std::move(bytes));
    GBytes* data = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                              [](gpointer p) { delete static_cast<std::string*>(p); },
                                              owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    // The stream holds its own reference to the bytes, so from here on the stream's lifetime
    // decides when the string is deleted. The caller owns the returned stream.
    g_bytes_unref(data);
    return stream;
}

// Returns an empty string when the request has no body. WebKit hands over the body stream with a
// reference, which is why it is released at the end.
std::string read_body(WebKitURISchemeRequest* request) {
    std::string body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (!stream) return body;
    char buffer[16384];
    for (;;) {
        gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
        // Zero is the end of the stream and a negative count is a read error; both end the loop
        // with the bytes gathered so far.
        if (n <= 0) break;
        body.append(buffer, static_cast<std::size_t>(n));
    }
    g_object_unref(stream);
    return body;
}

// Tells a missing Origin header (nullopt) from a present one, whatever its value, so that
// is_page_origin can decide about each case.
std::optional<std::string> request_origin(WebKitURISchemeRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    if (!headers) return std::nullopt;
    const char* origin = soup_message_headers_get_one(headers, "Origin");
    if (!origin) return std::nullopt;
    return std::string(origin);
}

// What follows "?" in the request's address, or nothing.
std::string_view request_query(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    std::string_view address = uri ? uri : "";
    std::size_t mark = address.find('?');
    return mark == std::string_view::npos ? std::string_view() : address.substr(mark + 1);
}

// Answers off the main thread are carried back to it; the request is kept alive until then.
SchemeResponder responder_for(WebKitURISchemeRequest* request) {
    // The returned responder must be called exactly once: this one reference is dropped by the job
    // it posts. Copies of the responder share the raw pointer and take no reference of their own,
    // so a second call would release the request twice and no call at all would leak it.
    g_object_ref(request);
    return [request](SchemeAnswer answer) {
        post_to_main_thread([request, answer = std::move(answer)]() mutable {
            finish_scheme_request(request, std::move(answer));
            g_object_unref(request);
        });
    };
}

// The asset is served and the request finished before this handler returns, so it needs neither a
// responder nor an extra reference.
void on_page_asset_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& state = *static_cast<GtkShell::State*>(data);
    finish_scheme_request(request, serve_asset(*state.context.assets, state.context.policy_header,
                                               webkit_uri_scheme_request_get_path(request)));
}

void on_bridge_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& state = *static_cast<GtkShell::State*>(data);
    // The origin is checked before the path, the arguments or the body are looked at, so a request
    // from a foreign origin gets a 403 and reaches neither a window operation nor a command.
    auto origin = request_origin(request);
    if (!is_page_origin(origin)) {
        finish_scheme_request(request, {403, "text/plain; charset=utf-8", {},
                                        foreign_origin_text(origin)});
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto target = bridge_target(path ? path : "");
    if (!target) {
        // The name is decoded only for the error text. One leading slash goes, so the path
        // "/no%20such" is reported as "no such".
        std::string name = percent_decode(path ? path : "");
        if (name.starts_with('/')) name.erase(0, 1);
        finish_scheme_request(request, bridge_answer(Answer::failure(unknown_command_text(name))));
        return;
    }
    // The view stays valid through this handler because the request is alive for all of it; only
    // numbers parsed from it are kept for later.
    std::string_view query = request_query(request);
    auto args = parse_call_arguments(target->name, read_body(request), query_number(query, "json"));
    if (!args) {
        finish_scheme_request(request, bridge_answer(Answer::failure(args.error())));
        return;
    }
    // Window operations touch GTK, and this handler already runs on the main thread, so they run
    // here and are answered directly. Other commands go through the command hook and may answer
    // later from another thread.
    if (target->kind == BridgeTarget::Kind::Window) {
        finish_scheme_request(request, bridge_answer(run_window_operation(state, target->name,
                                                                          args.value())));
        return;
    }
    SchemeResponder respond = responder_for(request);
    // Read now and captured by value below, because the query is only a view into the request's
    // address and the answer may come after this handler has returned.
    auto held = query_number(query, "base");
    // The callback shares ownership of the text answers instead of reaching them through the
    // state, so a worker that finishes after the shell is gone can still build its reply. The
    // reply is built on whichever thread delivers the answer; only the finished SchemeAnswer is
    // posted to the main thread.
    CommandCall call{target->name, std::move(args.value()),
                    CallOrigin{webkit_uri_scheme_request_get_web_view(request)},
                    [respond, answers = state.text_answers, name = target->name, held](Answer answer) {
                        respond(answers->reply(name, held, std::move(answer)));
                    }};
    state.hooks.command(std::move(call));
}

void on_local_file_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& state = *static_cast<GtkShell::State*>(data);
    // Without a hook nobody would ever call a responder, so the request is finished here with an
    // empty 404.
    if (!state.hooks.local_file) {
        finish_scheme_request(request, {404, "text/plain", {}, {}});
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A null or empty path becomes "/", so the hook gets a non-empty path. The responder takes the
    // reference that keeps the request alive until the hook answers.
    state.hooks.local_file(path && *path ? path : "/", responder_for(request));
}

}  // namespace

// Must run on the main thread and once per request. It takes the answer by value so that the body
// can be moved into the stream without a copy.
void finish_scheme_request(WebKitURISchemeRequest* request, SchemeAnswer answer) {
    // Taken before the body is moved away on the next line; afterwards the string's size no longer
    // tells the length.
    std::size_t length = answer.body.size();
    GInputStream* stream = stream_of(std::move(answer.body));
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", answer.content_type.c_str());
    // The page reads a long answer as it arrives, and tells a long one by its length.
    soup_message_headers_set_content_length(headers, static_cast<goffset>(length));
    // Appending keeps every entry of the list, so a header name that occurs twice is sent twice.
    for (const auto& [name, value] : answer.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    // The response takes over the headers, so they are not released here, unlike the stream and
    // the response, whose own references are dropped.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

// The handlers get the address of the state with no destroy callback, so the state must stay in
// place for as long as the web context can deliver requests.
void register_page_schemes(GtkShell::State& state) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(state.web_context);
    // Marked secure so that the page may use these addresses without being treated as mixed
    // content, and CORS-enabled so that requests from one scheme to another are possible. The
    // handlers for the first two are registered under kPageScheme and kBridgeScheme, so a renamed
    // scheme has to change here as well.
    for (const char* scheme : {"app", "ipc", kLocalFileScheme}) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    webkit_web_context_register_uri_scheme(state.web_context, std::string(kPageScheme).c_str(),
                                           on_page_asset_request, &state, nullptr);
    webkit_web_context_register_uri_scheme(state.web_context, std::string(kBridgeScheme).c_str(),
                                           on_bridge_request, &state, nullptr);
    webkit_web_context_register_uri_scheme(state.web_context, kLocalFileScheme,
                                           on_local_file_request, &state, nullptr);
}

}  // namespace scriptory
