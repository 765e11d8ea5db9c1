// Printing the page. WebKit's own print dialog runs a nested loop that holds back quit until it
// closes, so we show a non-modal print dialog of our own and print on its answer: the command
// answers at once and the program can still quit while the dialog is open.
#include <gtk/gtkunixprint.h>

#include "platform/gtk/shell_state.hpp"

namespace scriptory {

namespace {

constexpr const char* kDialogKey = "scriptory-print-dialog";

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

void print_with(WebKitWebView* view, GtkPrintUnixDialog* dialog) {
    GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);  // a new copy
    GtkPageSetup* page_setup = gtk_print_unix_dialog_get_page_setup(dialog);
    if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog))
        gtk_print_settings_set_printer(settings, gtk_printer_get_name(printer));
    remember(settings, page_setup);

    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_set_page_setup(operation, page_setup);
    // Kept until WebKit is done with it; "finished" follows "failed" too.
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* op, gpointer) {
                         g_object_unref(op);
                     }),
                     nullptr);
    webkit_print_operation_print(operation);
    g_object_unref(settings);
}

void on_print_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* view = WEBKIT_WEB_VIEW(data);
    if (response == GTK_RESPONSE_OK) print_with(view, GTK_PRINT_UNIX_DIALOG(dialog));
    g_object_set_data(G_OBJECT(view), kDialogKey, nullptr);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

GtkWidget* new_print_dialog(GtkWindow* parent, WebKitWebView* view) {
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
    g_object_ref(view);
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_print_response), view,
                          [](gpointer data, GClosure*) { g_object_unref(data); },
                          static_cast<GConnectFlags>(0));
    return dialog;
}

}  // namespace

std::optional<std::string> GtkShell::print(CallOrigin origin) {
    if (!origin.web_view || !WEBKIT_IS_WEB_VIEW(origin.web_view)) return "нет страницы для печати";
    auto* view = WEBKIT_WEB_VIEW(origin.web_view);
    // A second request while the dialog is open brings that dialog forward.
    if (auto* open = static_cast<GtkWindow*>(g_object_get_data(G_OBJECT(view), kDialogKey))) {
        gtk_window_present(open);
        return std::nullopt;
    }
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : state_->window;
    GtkWidget* dialog = new_print_dialog(parent, view);
    g_object_set_data(G_OBJECT(view), kDialogKey, dialog);
    gtk_widget_show(dialog);
    return std::nullopt;
}

}  // namespace scriptory
