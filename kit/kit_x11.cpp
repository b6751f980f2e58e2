// The X display's loss: Xlib's default answer is exit() under the running audio thread; the kit ends the program itself.
#include <X11/Xlib.h>

namespace kit {

[[noreturn]] void end_after_lost_display();

namespace {

int on_lost_connection(Display *) { end_after_lost_display(); }

}  // namespace

void watch_display_connection() { XSetIOErrorHandler(on_lost_connection); }

}  // namespace kit
