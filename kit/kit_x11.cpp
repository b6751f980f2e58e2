// The X display's faults, which the kit answers by ending the program itself, at once: nothing more may
// reach the display (Xlib's default answers end the process with exit() under the running audio thread).
// The connection lost: end_after_lost_display. Our window destroyed by another client (a window manager's
// forced close): end_after_window_destroyed, as soon as its DestroyNotify or the first X error about it
// comes, since SDL would wait for ever to unmap the gone window and the GL driver draws into it with a
// size it never got.
// Also whether a window manager runs at all: desktop full screen is its work, and a bare X session has none;
// there nothing hands the keyboard back to the game once another program has taken it and let it go.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

#include "kit_internal.h"

namespace kit {

namespace {

// GLX's errors for a drawable or window that does not exist, counted from the extension's first error.
constexpr int kGlxBadDrawable = 2;
constexpr int kGlxBadWindow = 12;

bool window_starting = false;  // the window is being made: any window error is about it
Window our_window = 0;         // the game window's X id once made (0: none, or not on X)
int glx_first_error = -1;      // the GLX extension's first error code (-1: unknown)
XErrorHandler earlier_handler = nullptr;
Display *our_display = nullptr;       // SDL's connection, once the window is made on X
bool without_window_manager = false;  // the last check found no window manager: a bare X session

int on_lost_connection(Display *) { end_after_lost_display(); }

int ignore_error(Display *, XErrorEvent *) { return 0; }

// The window that <on> names in _NET_SUPPORTING_WM_CHECK, or 0 (no such property, or not readable).
Window supporting_wm_check(Display *display, Atom check, Window on) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char *data = nullptr;
  Window named = 0;
  if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && items == 1 && data)
    named = Window(reinterpret_cast<unsigned long *>(data)[0]);
  if (data) XFree(data);
  return named;
}

bool is_window_error(int code) {
  return code == BadWindow || code == BadDrawable ||
         (glx_first_error >= 0 && (code == glx_first_error + kGlxBadDrawable || code == glx_first_error + kGlxBadWindow));
}

int on_error(Display *display, XErrorEvent *error) {
  const bool ours = window_starting || (our_window != 0 && error->resourceid == our_window);
  if (ours && is_window_error(error->error_code)) end_after_window_destroyed();
  return earlier_handler ? earlier_handler(display, error) : 0;
}

}  // namespace

void watch_display() {
  XSetIOErrorHandler(on_lost_connection);
  window_starting = true;
  our_window = 0;
  our_display = nullptr;
  glx_first_error = -1;
  const XErrorHandler earlier = XSetErrorHandler(on_error);
  if (earlier != on_error) earlier_handler = earlier;
}

bool x11_without_window_manager() {
  without_window_manager = false;
  const char *driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  Display *display = XOpenDisplay(nullptr);  // SDL's own connection is out of reach before a window exists
  if (!display) return false;
  // An EWMH window manager names its check window on the root window, and the check window names itself;
  // a name left behind by a manager that has ended points at a window that is gone (an error, ignored here
  // rather than taken for our window's).
  const XErrorHandler handler = XSetErrorHandler(ignore_error);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Window named = supporting_wm_check(display, check, DefaultRootWindow(display));
  const bool running = named != 0 && supporting_wm_check(display, check, named) == named;
  XSync(display, False);
  XSetErrorHandler(handler);
  XCloseDisplay(display);
  without_window_manager = !running;
  return without_window_manager;
}

void x11_take_back_keyboard() {
  if (!without_window_manager || our_window == 0 || !our_display || !state().window) return;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(our_display, &focus, &revert);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(our_display, our_window, &attributes)) return;
  // Held by no window (none, the pointer's, the root's): the program that had it has let it go or ended.
  if (focus == None || focus == PointerRoot || focus == attributes.root) SDL_SetWindowInputFocus(state().window);
}

void watch_window() {
  window_starting = false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!state().window || !SDL_GetWindowWMInfo(state().window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  our_window = info.info.x11.window;
  our_display = info.info.x11.display;
  int opcode = 0, first_event = 0;
  if (!XQueryExtension(info.info.x11.display, "GLX", &opcode, &first_event, &glx_first_error)) glx_first_error = -1;
  // The window's DestroyNotify comes through as a window-system event.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void x11_handle_event(const SDL_SysWMmsg *message) {
  if (!message || message->subsystem != SDL_SYSWM_X11 || our_window == 0) return;
  const XEvent &event = message->msg.x11.event;
  if (event.type == DestroyNotify && event.xdestroywindow.window == our_window) end_after_window_destroyed();
}

}  // namespace kit
