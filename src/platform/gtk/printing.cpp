// Printing the page. WebKit's own print dialog runs a nested loop that holds back quit until it
// closes, so we show a non-modal print dialog of our own and print on its answer: the command
// answers at once and the program can still quit while the dialog is open.
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/gtk/shell_state.hpp"

namespace scriptory {

namespace {

constexpr const char* kDialogKey = "scriptory-print-dialog";
// The document stylesheet's page margin.
constexpr double kPageMarginMm = 15.0;
// WebKit lays a printed page out this many CSS pixels wide per point of the paper between the
// page's @page margins, then shrinks the layout into the printable width of the page setup.
constexpr double kLayoutPerPoint = 1.25;
// What the stylesheet's sizes mean on paper: 96 CSS pixels to the inch.
constexpr double kPointsPerCssPixel = 0.75;

// The choices of the last print, offered again by the next dialog.
struct PrintChoices {
    GtkPrintSettings* settings = nullptr;
    GtkPageSetup* page_setup = nullptr;
};

PrintChoices& last_choices() {
    static PrintChoices choices;  // main thread only
    return choices;
}

void remember(GtkPrintSettings* settings, GtkPageSetup* page_setup) {
    PrintChoices& choices = last_choices();
    g_set_object(&choices.settings, settings);
    g_set_object(&choices.page_setup, page_setup);
}

// What the open print dialog answers for.
struct DialogFor {
    GtkShell::State* state;
    WebKitWebView* view;  // a reference of its own
};

void print_with(GtkShell::State& state, WebKitWebView* view, GtkPrintUnixDialog* dialog) {
    GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);  // a new copy
    GtkPageSetup* page_setup = gtk_print_unix_dialog_get_page_setup(dialog);
    if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog))
        gtk_print_settings_set_printer(settings, gtk_printer_get_name(printer));
    remember(settings, page_setup);
    print_chosen(state, view, settings, page_setup, {});
    g_object_unref(settings);
}

void on_print_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* asked = static_cast<DialogFor*>(data);
    if (response == GTK_RESPONSE_OK) print_with(*asked->state, asked->view, GTK_PRINT_UNIX_DIALOG(dialog));
    g_object_set_data(G_OBJECT(asked->view), kDialogKey, nullptr);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

GtkWidget* new_print_dialog(GtkShell::State& state, GtkWindow* parent, WebKitWebView* view) {
    GtkWidget* dialog = gtk_print_unix_dialog_new("Печать", parent);
    auto* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
    gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    // WebKit lays out these choices itself.
    gtk_print_unix_dialog_set_manual_capabilities(
        print_dialog, static_cast<GtkPrintCapabilities>(
                          GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
                          GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
                          GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                          GTK_PRINT_CAPABILITY_SCALE));
    gtk_print_unix_dialog_set_embed_page_setup(print_dialog, TRUE);
    const PrintChoices& choices = last_choices();
    if (choices.settings) gtk_print_unix_dialog_set_settings(print_dialog, choices.settings);
    if (choices.page_setup) gtk_print_unix_dialog_set_page_setup(print_dialog, choices.page_setup);
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_print_response),
                          new DialogFor{&state, WEBKIT_WEB_VIEW(g_object_ref(view))},
                          [](gpointer data, GClosure*) {
                              auto* asked = static_cast<DialogFor*>(data);
                              g_object_unref(asked->view);
                              delete asked;
                          },
                          static_cast<GConnectFlags>(0));
    return dialog;
}

// The paper of `chosen` (or the default paper) with the document's page margins; a new object.
GtkPageSetup* document_page_setup(GtkPageSetup* chosen) {
    GtkPageSetup* setup = chosen ? gtk_page_setup_copy(chosen) : gtk_page_setup_new();
    gtk_page_setup_set_top_margin(setup, kPageMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, kPageMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, kPageMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, kPageMarginMm, GTK_UNIT_MM);
    return setup;
}

// An @page margin for one side pair: WebKit's layout between these margins, shrunk into the
// printable length between the page setup's, comes out at 0.75 pt per CSS pixel.
double layout_margin_pt(double paper, double printable) {
    return std::max(0.0, (paper - printable / kPointsPerCssPixel / kLayoutPerPoint) / 2);
}

struct PrintJob {
    WebKitWebView* view;
    GtkPrintSettings* settings;
    GtkPageSetup* setup;
    std::function<void(const char*)> done;
    std::string error;
};

void finish_job(PrintJob* job, const char* error) {
    if (job->done) job->done(error);
    g_object_unref(job->view);
    g_object_unref(job->settings);
    g_object_unref(job->setup);
    delete job;
}

void start_operation(PrintJob* job) {
    WebKitPrintOperation* operation = webkit_print_operation_new(job->view);
    webkit_print_operation_set_print_settings(operation, job->settings);
    webkit_print_operation_set_page_setup(operation, job->setup);
    g_signal_connect(operation, "failed",
                     G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) {
                         static_cast<PrintJob*>(data)->error =
                             error ? error->message : "печать не удалась";
                     }),
                     job);
    // The operation is kept until WebKit is done with it; "finished" follows "failed" too, and
    // for a page with nothing to print (an empty document) it comes twice: the job ends once.
    g_signal_connect(operation, "finished",
                     G_CALLBACK(+[](WebKitPrintOperation* op, gpointer data) {
                         auto* printed = static_cast<PrintJob*>(data);
                         g_signal_handlers_disconnect_by_data(op, printed);
                         finish_job(printed, printed->error.empty() ? nullptr : printed->error.c_str());
                         g_object_unref(op);
                     }),
                     job);
    webkit_print_operation_print(operation);
}

// The page's print layout for this paper: @page margins of its own, after the document
// stylesheet's; numbers in the C locale's form.
std::string layout_margin_script(GtkPageSetup* setup) {
    auto margin = [](double paper, double printable) {
        char text[G_ASCII_DTOSTR_BUF_SIZE];
        g_ascii_formatd(text, sizeof text, "%.3f", layout_margin_pt(paper, printable));
        return std::string(text) + "pt";
    };
    std::string vertical = margin(gtk_page_setup_get_paper_height(setup, GTK_UNIT_POINTS),
                                  gtk_page_setup_get_page_height(setup, GTK_UNIT_POINTS));
    std::string horizontal = margin(gtk_page_setup_get_paper_width(setup, GTK_UNIT_POINTS),
                                    gtk_page_setup_get_page_width(setup, GTK_UNIT_POINTS));
    return "(() => { let s = document.getElementById('app-print-layout');"
           " if (!s) { s = document.createElement('style'); s.id = 'app-print-layout';"
           " document.head.append(s); }"
           " s.textContent = '@page { margin: " + vertical + " " + horizontal + "; }'; })();";
}

}  // namespace

void print_page(WebKitWebView* view, GtkPrintSettings* settings, GtkPageSetup* chosen,
                std::function<void(const char* error)> done) {
    auto* job = new PrintJob{WEBKIT_WEB_VIEW(g_object_ref(view)), gtk_print_settings_copy(settings),
                             document_page_setup(chosen), std::move(done), {}};
    std::string script = layout_margin_script(job->setup);
    webkit_web_view_evaluate_javascript(
        view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // A page that could not take the layout still prints, only at WebKit's own size.
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source),
                                                                         result, nullptr);
            if (value) g_object_unref(value);
            start_operation(static_cast<PrintJob*>(data));
        },
        job);
}

void print_chosen(GtkShell::State& state, WebKitWebView* view, GtkPrintSettings* settings,
                  GtkPageSetup* chosen, std::function<void(const char* error)> done) {
    GtkShell* shell = state.shell;
    print_page(view, settings, chosen, [shell, done = std::move(done)](const char* error) {
        // The print command answered long ago: the page hears of the failure by an event.
        if (error) shell->emit("print-failed", Json(error));
        if (done) done(error);
    });
}

Result<void> GtkShell::print(CallOrigin origin) {
    if (!origin.web_view || !WEBKIT_IS_WEB_VIEW(origin.web_view)) return Result<void>::failure("нет страницы для печати");
    auto* view = WEBKIT_WEB_VIEW(origin.web_view);
    // A second request while the dialog is open brings that dialog forward.
    if (auto* open = static_cast<GtkWindow*>(g_object_get_data(G_OBJECT(view), kDialogKey))) {
        gtk_window_present(open);
        return Result<void>::success();
    }
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : state_->window;
    GtkWidget* dialog = new_print_dialog(*state_, parent, view);
    g_object_set_data(G_OBJECT(view), kDialogKey, dialog);
    gtk_widget_show(dialog);
    return Result<void>::success();
}

}  // namespace scriptory
