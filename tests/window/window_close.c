/* Ends a window from outside. By default asks it to close as a window manager does (a
 * WM_DELETE_WINDOW message); --destroy destroys it as another X client may, and --kill breaks
 * its owner's connection to the X server (XKillClient). */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    const char* how = argc == 3 ? argv[1] : "";
    if ((argc != 2 && argc != 3) ||
        (argc == 3 && strcmp(how, "--destroy") != 0 && strcmp(how, "--kill") != 0)) {
        fputs("usage: window_close [--destroy | --kill] WINDOW_ID\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fputs("window_close: no display\n", stderr);
        return 1;
    }
    const Window window = (Window)strtoul(argv[argc - 1], NULL, 0);
    if (strcmp(how, "--destroy") == 0) {
        XDestroyWindow(display, window);
    } else if (strcmp(how, "--kill") == 0) {
        XKillClient(display, window);
    } else {
        XEvent event = {0};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
    }
    XCloseDisplay(display);
    return 0;
}
