// Holds the whole keyboard, as a password prompt or a screen locker does, and writes every key it
// receives to FILE (text as typed, BackSpace as "<BS>", other keys without text as "<key>"). It
// creates FILE once the grab is held.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: tolva-grab-keyboard FILE\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) return 1;
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 80, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }
    while (XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess)
        usleep(10000);
    char received[65536] = "";
    FILE* out = fopen(argv[1], "w");
    if (out == NULL) return 1;
    fclose(out);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
        if (event.type != KeyPress) continue;
        char text[32];
        KeySym keysym = NoSymbol;
        const int length = XLookupString(&event.xkey, text, sizeof text - 1, &keysym, NULL);
        text[length > 0 ? length : 0] = '\0';
        if (keysym == XK_BackSpace)
            strcpy(text, "<BS>");
        else if (length <= 0 || (unsigned char)text[0] < 0x20)
            strcpy(text, "<key>");
        if (strlen(received) + strlen(text) < sizeof received) strcat(received, text);
        out = fopen(argv[1], "w");
        if (out == NULL) return 1;
        fputs(received, out);
        fclose(out);
    }
}
