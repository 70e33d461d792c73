/* A small host window built on GTK (2 or 3, whichever this is compiled
   against), for the key tests: a top-level window with a native window a
   plug-in's editor is embedded in, as a host's plug-in window is, above a
   strip of the host's own (60 pixels high). It writes down every key its
   toolkit hands it, one line each:
       press <keysym> <keycode> <state>     (state: the modifier bits, hex)
   after a first line "ready toplevel=<id> container=<id>" (decimal window
   ids). With --return it also hands every key back to the window embedded in
   the container, as a host that returns the keys it does not use does.

   Usage: gtk{2,3}_key_host --log <file> [--title <text>] [--return]
          [--width <px>] [--height <px>] */

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ReturnKey.h"

static FILE* logFile = NULL;
static gboolean returning = FALSE;
static Window containerWindow = 0;

static gboolean keyEvent (GtkWidget* widget, GdkEventKey* event, gpointer unused)
{
    const char* name = gdk_keyval_name (event->keyval);
    fprintf (logFile, "%s %s %u 0x%x\n", event->type == GDK_KEY_PRESS ? "press" : "release", name != NULL ? name : "?",
             (unsigned)event->hardware_keycode, (unsigned)(event->state & 0xff));
    fflush (logFile);

    if (returning)
        returnKey (GDK_WINDOW_XDISPLAY (gtk_widget_get_window (widget)), containerWindow, event->type == GDK_KEY_PRESS,
                   event->hardware_keycode, event->state & 0xff, event->time);
    (void)unused;
    return TRUE; /* the host uses every key */
}

static gboolean announce (gpointer window)
{
    GtkWidget* top = GTK_WIDGET (window);
    fprintf (logFile, "ready toplevel=%lu container=%lu\n", (unsigned long)GDK_WINDOW_XID (gtk_widget_get_window (top)),
             (unsigned long)containerWindow);
    fflush (logFile);
    return FALSE;
}

int main (int argc, char** argv)
{
    const char* logPath = NULL;
    const char* title = "GTK key host";
    int width = 600, height = 400;

    gtk_init (&argc, &argv);
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp (argv[i], "--log") == 0 && i + 1 < argc)
            logPath = argv[++i];
        else if (strcmp (argv[i], "--title") == 0 && i + 1 < argc)
            title = argv[++i];
        else if (strcmp (argv[i], "--width") == 0 && i + 1 < argc)
            width = atoi (argv[++i]);
        else if (strcmp (argv[i], "--height") == 0 && i + 1 < argc)
            height = atoi (argv[++i]);
        else if (strcmp (argv[i], "--return") == 0)
            returning = TRUE;
    }
    if (logPath == NULL || (logFile = fopen (logPath, "w")) == NULL)
    {
        fprintf (stderr, "usage: %s --log <file> [--title <text>] [--return] [--width <px>] [--height <px>]\n",
                 argv[0]);
        return 2;
    }

    GtkWidget* window = gtk_window_new (GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title (GTK_WINDOW (window), title);
    gtk_window_set_resizable (GTK_WINDOW (window), FALSE);
#if GTK_CHECK_VERSION(3, 0, 0)
    GtkWidget* column = gtk_box_new (GTK_ORIENTATION_VERTICAL, 0);
#else
    GtkWidget* column = gtk_vbox_new (FALSE, 0);
#endif
    GtkWidget* container = gtk_drawing_area_new();
    gtk_widget_set_size_request (container, width, height);
    GtkWidget* strip = gtk_label_new ("host");
    gtk_widget_set_size_request (strip, width, 60);
    gtk_box_pack_start (GTK_BOX (column), container, FALSE, FALSE, 0);
    gtk_box_pack_start (GTK_BOX (column), strip, FALSE, FALSE, 0);
    gtk_container_add (GTK_CONTAINER (window), column);
    g_signal_connect (window, "key-press-event", G_CALLBACK (keyEvent), NULL);
    g_signal_connect (window, "key-release-event", G_CALLBACK (keyEvent), NULL);
    g_signal_connect (window, "destroy", G_CALLBACK (gtk_main_quit), NULL);
    gtk_widget_show_all (window);

    /* The container is a window of its own on the X server, as a host's
       plug-in socket is (GTK 3 draws child widgets into its top-level window
       unless asked). */
    GdkWindow* native = gtk_widget_get_window (container);
#if GTK_CHECK_VERSION(3, 0, 0)
    gdk_window_ensure_native (native);
#endif
    containerWindow = GDK_WINDOW_XID (native);
    g_idle_add (announce, window);
    gtk_main();
    fclose (logFile);
    return 0;
}
