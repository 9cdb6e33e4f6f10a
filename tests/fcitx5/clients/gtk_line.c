/* A GTK3 window with a one-line field (GtkEntry), a password field with --password, for the
 * end-to-end tests.  It writes the field's text to OUTPUT after every change.
 * Usage: tolva_gtk_line OUTPUT [--password]  */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static const char* output_path;

static void save(GtkEditable* editable, gpointer data) {
    (void)data;
    gchar* text = gtk_editable_get_chars(editable, 0, -1);
    gchar* temporary = g_strconcat(output_path, ".tmp", NULL);
    if (g_file_set_contents(temporary, text, -1, NULL)) rename(temporary, output_path);
    g_free(temporary);
    g_free(text);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 2) {
        fprintf(stderr, "usage: tolva_gtk_line OUTPUT [--password]\n");
        return 2;
    }
    output_path = argv[1];
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "tolva_gtk_line");
    gtk_window_set_default_size(GTK_WINDOW(window), 500, 60);
    GtkWidget* entry = gtk_entry_new();
    if (argc > 2 && strcmp(argv[2], "--password") == 0) {
        gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
        gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
    }
    g_signal_connect(entry, "changed", G_CALLBACK(save), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_container_add(GTK_CONTAINER(window), entry);
    gtk_widget_show_all(window);
    save(GTK_EDITABLE(entry), NULL);
    gtk_main();
    return 0;
}
