// A GTK3 window with one text view. Every change rewrites FILE with the whole text, so that a test
// can read what the window received.
#include <gtk/gtk.h>
#include <stdio.h>

static const char* out_path;

static void save(GtkTextBuffer* buffer, gpointer unused) {
    (void)unused;
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    g_file_set_contents(out_path, text, -1, NULL);  // written whole, then renamed into place
    g_free(text);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: tolva-gtk-text FILE\n");
        return 2;
    }
    out_path = argv[1];
    gtk_init(&argc, &argv);
    gdk_set_program_class("TolvaGtkText");  // after gtk_init, which sets its own
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "tolva gtk text");
    gtk_window_set_default_size(GTK_WINDOW(window), 600, 300);
    GtkWidget* view = gtk_text_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    g_signal_connect(buffer, "changed", G_CALLBACK(save), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    save(buffer, NULL);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(view);
    gtk_main();
    return 0;
}
