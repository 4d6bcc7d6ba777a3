/* A small native Wayland client for the Wayland end-to-end test.

   kelvo-test-seat --keyboard
       Gives the compositor's seat a keyboard: a headless compositor has no
       input device, and without a keyboard on the seat no client, XWayland
       included, is ever given the keyboard focus. The keyboard gets a US
       keymap and never types a key: keys for the game go through XWayland
       or Wine, never through a compositor keyboard.
   kelvo-test-seat --window TITLE KEYFILE
       Shows a native window (app id "kelvo-test-window") standing for
       another program the player works in, and writes each keyboard event it
       receives to KEYFILE, one a line: "enter", "leave", "key CODE STATE".

   Both may be given at once. It prints "ready" on standard output once the
   compositor has everything, then runs until it is ended. */
#define _GNU_SOURCE
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

/* The virtual keyboard protocol (zwp_virtual_keyboard_v1), written out by
   hand: the two requests this client makes and the ones it must know. */
extern const struct wl_interface zwp_virtual_keyboard_v1_interface;
/* libwayland looks up one entry for each argument of a message, NULL where the argument is no
   object. Four entries cover the longest signature here, "uuuu". */
static const struct wl_interface* NoTypes[] = {NULL, NULL, NULL, NULL};
/* Goes with the signature "on": the seat is the object passed in, the keyboard the new object
   made. */
static const struct wl_interface* CreateTypes[] = {&wl_seat_interface,
                                                   &zwp_virtual_keyboard_v1_interface};
/* A request's place in this table is its opcode: keymap is 0, key 1, modifiers 2 and destroy 3.
   The order must stay, even for requests that are never sent. */
static const struct wl_message VirtualKeyboardRequests[] = {
    {"keymap", "uhu", NoTypes},
    {"key", "uuu", NoTypes},
    {"modifiers", "uuuu", NoTypes},
    {"destroy", "", NoTypes},
};
/* Version 1 with 4 requests and no events; the 4 must match the length of the table above. */
const struct wl_interface zwp_virtual_keyboard_v1_interface = {"zwp_virtual_keyboard_v1", 1, 4,
                                                               VirtualKeyboardRequests,   0, NULL};
static const struct wl_message VirtualKeyboardManagerRequests[] = {
    {"create_virtual_keyboard", "on", CreateTypes},
};
static const struct wl_interface zwp_virtual_keyboard_manager_v1_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, VirtualKeyboardManagerRequests, 0, NULL};

/* The compositor compiles the includes from its own keymap files. */
static const char UsKeymap[] = "xkb_keymap {\n"
                               "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
                               "  xkb_types { include \"complete\" };\n"
                               "  xkb_compat { include \"complete\" };\n"
                               "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
                               "};\n";

/* Shared by all the callbacks. It starts zeroed, so a global still NULL after the first roundtrip
   is one the compositor did not announce. */
static struct {
  struct wl_compositor* Compositor;
  struct wl_shm* Shm;
  struct xdg_wm_base* WmBase;
  struct wl_seat* Seat;
  /* A bare proxy, as the protocol written out by hand has no generated type of its own. */
  struct wl_proxy* KeyboardManager;
  struct wl_surface* Surface;
  int Configured;
  /* Stays NULL without --window, which also tells SeatCapabilities that no keyboard events are
     wanted. */
  FILE* KeyFile;
} W;

/* Does not return, so callers go on without a check of their own. */
static void Fail(const char* What) {
  fprintf(stderr, "kelvo-test-seat: %s\n", What);
  exit(1);
}

static void RegistryGlobal(void* Data, struct wl_registry* Registry, uint32_t Name,
                           const char* Interface, uint32_t Version) {
  (void)Data;
  /* The seat is bound at the lower of the offered version and 5, since asking for more than is
     offered is a protocol error: 3 stays 3, and 7 becomes 5. Only the first seat announced is
     taken. */
  if (strcmp(Interface, wl_compositor_interface.name) == 0)
    W.Compositor = wl_registry_bind(Registry, Name, &wl_compositor_interface, 4);
  else if (strcmp(Interface, wl_shm_interface.name) == 0)
    W.Shm = wl_registry_bind(Registry, Name, &wl_shm_interface, 1);
  else if (strcmp(Interface, xdg_wm_base_interface.name) == 0)
    W.WmBase = wl_registry_bind(Registry, Name, &xdg_wm_base_interface, 1);
  else if (strcmp(Interface, wl_seat_interface.name) == 0 && !W.Seat)
    W.Seat = wl_registry_bind(Registry, Name, &wl_seat_interface, Version < 5 ? Version : 5);
  else if (strcmp(Interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
    W.KeyboardManager =
        wl_registry_bind(Registry, Name, &zwp_virtual_keyboard_manager_v1_interface, 1);
}

static void RegistryRemove(void* Data, struct wl_registry* Registry, uint32_t Name) {
  (void)Data, (void)Registry, (void)Name;
}

static const struct wl_registry_listener RegistryListener = {RegistryGlobal, RegistryRemove};

/* Returns a descriptor of Size bytes that the caller must close. With Data NULL the memory stays
   zeroed, for Draw to map and fill itself. */
static int SharedMemory(const void* Data, size_t Size) {
  const int Fd = memfd_create("kelvo-test-seat", MFD_CLOEXEC);
  if (Fd < 0 || ftruncate(Fd, (off_t)Size) != 0)
    Fail("cannot make shared memory");
  /* A short write counts as a failure too, as the compositor would otherwise read a cut-off
     keymap. */
  if (Data && write(Fd, Data, Size) != (ssize_t)Size)
    Fail("cannot fill shared memory");
  return Fd;
}

static void AddKeyboard(void) {
  if (!W.KeyboardManager)
    Fail("the compositor offers no virtual keyboard");
  /* Opcode 0 of the manager, create_virtual_keyboard. The NULL holds the place of the new object's
     id, which libwayland fills in. */
  struct wl_proxy* Keyboard = wl_proxy_marshal_constructor(
      W.KeyboardManager, 0, &zwp_virtual_keyboard_v1_interface, W.Seat, NULL);
  /* sizeof takes in the closing NUL, and the same size is announced with the keymap below. */
  const int Fd = SharedMemory(UsKeymap, sizeof UsKeymap);
  wl_proxy_marshal(Keyboard, 0, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, Fd, (uint32_t)sizeof UsKeymap);
  /* libwayland duplicates a descriptor when it queues the request, so this copy can be closed
     before anything is sent. */
  close(Fd);
}

/* ---- the window's keyboard record ---- */

static void Record(const char* Line) {
  /* Flushed line by line, so a test can read the events while this program is still running. */
  fprintf(W.KeyFile, "%s\n", Line);
  fflush(W.KeyFile);
}

static void KeyboardKeymap(void* D, struct wl_keyboard* K, uint32_t Format, int32_t Fd,
                           uint32_t Size) {
  (void)D, (void)K, (void)Format, (void)Size;
  /* The descriptor belongs to the receiver. The keymap is not used, but each one sent would leave
     a descriptor open without this. */
  close(Fd);
}

static void KeyboardEnter(void* D, struct wl_keyboard* K, uint32_t Serial,
                          struct wl_surface* Surface, struct wl_array* Keys) {
  (void)D, (void)K, (void)Serial, (void)Keys;
  if (Surface == W.Surface)
    Record("enter");
}

static void KeyboardLeave(void* D, struct wl_keyboard* K, uint32_t Serial,
                          struct wl_surface* Surface) {
  (void)D, (void)K, (void)Serial;
  if (Surface == W.Surface)
    Record("leave");
}

static void KeyboardKey(void* D, struct wl_keyboard* K, uint32_t Serial, uint32_t Time,
                        uint32_t Key, uint32_t State) {
  (void)D, (void)K, (void)Serial, (void)Time;
  /* At most 4 + 10 + 1 + 10 characters and the NUL, 26 bytes, for two 32-bit numbers. Key 30 with
     state 1 gives "key 30 1"; state 1 is a press and 0 a release. */
  char Line[64];
  snprintf(Line, sizeof Line, "key %u %u", Key, State);
  Record(Line);
}

/* Empty but needed: libwayland aborts when an event arrives whose listener entry is NULL. */
static void KeyboardModifiers(void* D, struct wl_keyboard* K, uint32_t Serial, uint32_t Depressed,
                              uint32_t Latched, uint32_t Locked, uint32_t Group) {
  (void)D, (void)K, (void)Serial, (void)Depressed, (void)Latched, (void)Locked, (void)Group;
}

static void KeyboardRepeat(void* D, struct wl_keyboard* K, int32_t Rate, int32_t Delay) {
  (void)D, (void)K, (void)Rate, (void)Delay;
}

/* The handlers must stand in the protocol's event order, as libwayland picks them by position. */
static const struct wl_keyboard_listener KeyboardListener = {
    KeyboardKeymap, KeyboardEnter, KeyboardLeave, KeyboardKey, KeyboardModifiers, KeyboardRepeat};

/* Can be called again whenever the seat's devices change, for instance once AddKeyboard has given
   it its first keyboard. The static Keyboard keeps a second call from recording each event twice. */
static void SeatCapabilities(void* D, struct wl_seat* Seat, uint32_t Caps) {
  (void)D;
  static struct wl_keyboard* Keyboard;
  if ((Caps & WL_SEAT_CAPABILITY_KEYBOARD) && !Keyboard && W.KeyFile) {
    Keyboard = wl_seat_get_keyboard(Seat);
    wl_keyboard_add_listener(Keyboard, &KeyboardListener, NULL);
  }
}

static void SeatName(void* D, struct wl_seat* Seat, const char* Name) {
  (void)D, (void)Seat, (void)Name;
}

static const struct wl_seat_listener SeatListener = {SeatCapabilities, SeatName};

/* ---- the window ---- */

static void WmBasePing(void* D, struct xdg_wm_base* Base, uint32_t Serial) {
  (void)D;
  /* A client that leaves pings unanswered may be treated as hung. */
  xdg_wm_base_pong(Base, Serial);
}

static const struct xdg_wm_base_listener WmBaseListener = {WmBasePing};

/* A plain white picture of the window's size. */
static void Draw(int Width, int Height) {
  /* Four bytes a pixel: the starting 300 by 200 window has a stride of 1200 and takes 240000
     bytes. */
  const int Stride = Width * 4;
  const size_t Size = (size_t)Stride * (size_t)Height;
  const int Fd = SharedMemory(NULL, Size);
  void* Pixels = mmap(NULL, Size, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
  if (Pixels == MAP_FAILED)
    Fail("cannot map shared memory");
  /* All bytes at FF make every pixel white; the fourth byte of XRGB8888 is ignored. */
  memset(Pixels, 0xFF, Size);
  munmap(Pixels, Size);
  struct wl_shm_pool* Pool = wl_shm_create_pool(W.Shm, Fd, (int32_t)Size);
  struct wl_buffer* Buffer =
      wl_shm_pool_create_buffer(Pool, 0, Width, Height, Stride, WL_SHM_FORMAT_XRGB8888);
  /* The buffer keeps the pool's memory alive, so pool and descriptor can both go at once. */
  wl_shm_pool_destroy(Pool);
  close(Fd);
  /* Attach and damage are only pending until the commit, which shows them together. */
  wl_surface_attach(W.Surface, Buffer, 0, 0);
  wl_surface_damage(W.Surface, 0, 0, Width, Height);
  wl_surface_commit(W.Surface);
}

/* The size until the compositor names one; ToplevelConfigure changes it and SurfaceConfigure draws
   with it. */
static int Width = 300, Height = 200;

static void SurfaceConfigure(void* D, struct xdg_surface* Surface, uint32_t Serial) {
  (void)D;
  /* The acknowledgement has to come before the commit in Draw that answers it. The toplevel's own
     configure event arrives ahead of this one, so Width and Height are already up to date. */
  xdg_surface_ack_configure(Surface, Serial);
  Draw(Width, Height);
  W.Configured = 1;
}

static const struct xdg_surface_listener SurfaceListener = {SurfaceConfigure};

static void ToplevelConfigure(void* D, struct xdg_toplevel* T, int32_t NewWidth, int32_t NewHeight,
                              struct wl_array* States) {
  (void)D, (void)T, (void)States;
  /* A size of 0 leaves the choice to the client, so the current one is kept. */
  if (NewWidth > 0 && NewHeight > 0)
    Width = NewWidth, Height = NewHeight;
}

/* Requests to close are ignored: the window stays until the program is ended. */
static void ToplevelClose(void* D, struct xdg_toplevel* T) {
  (void)D, (void)T;
}

/* Bound at version 1: the later events never come. */
static const struct xdg_toplevel_listener ToplevelListener = {.configure = ToplevelConfigure,
                                                              .close = ToplevelClose};

static void ShowWindow(struct wl_display* Display, const char* Title) {
  if (!W.Compositor || !W.Shm || !W.WmBase)
    Fail("the compositor lacks wl_compositor, wl_shm or xdg_wm_base");
  xdg_wm_base_add_listener(W.WmBase, &WmBaseListener, NULL);
  W.Surface = wl_compositor_create_surface(W.Compositor);
  struct xdg_surface* Surface = xdg_wm_base_get_xdg_surface(W.WmBase, W.Surface);
  xdg_surface_add_listener(Surface, &SurfaceListener, NULL);
  struct xdg_toplevel* Toplevel = xdg_surface_get_toplevel(Surface);
  xdg_toplevel_add_listener(Toplevel, &ToplevelListener, NULL);
  xdg_toplevel_set_title(Toplevel, Title);
  xdg_toplevel_set_app_id(Toplevel, "kelvo-test-window");
  /* A commit without a buffer asks for the first configure event. Attaching a picture before that
     event is a protocol error, so the drawing is left to SurfaceConfigure. */
  wl_surface_commit(W.Surface);
  /* Returns only after the first picture has been committed. */
  while (!W.Configured)
    if (wl_display_dispatch(Display) < 0)
      Fail("the compositor closed the connection");
}

int main(int Argc, char** Argv) {
  int Keyboard = 0;
  const char* Title = NULL;
  for (int I = 1; I < Argc; ++I) {
    if (strcmp(Argv[I], "--keyboard") == 0)
      Keyboard = 1;
    else if (strcmp(Argv[I], "--window") == 0 && I + 2 < Argc) {
      Title = Argv[++I];
      /* Appends, so events already in the file are kept. It is opened here, before any seat event
         is handled, because SeatCapabilities looks at KeyFile. */
      if (!(W.KeyFile = fopen(Argv[++I], "a")))
        Fail("cannot open the key file");
    } else {
      fprintf(stderr, "usage: kelvo-test-seat [--keyboard] [--window TITLE KEYFILE]\n");
      return 2;
    }
  }
  struct wl_display* Display = wl_display_connect(NULL);
  if (!Display)
    Fail("cannot connect to the compositor");
  struct wl_registry* Registry = wl_display_get_registry(Display);
  wl_registry_add_listener(Registry, &RegistryListener, NULL);
  /* Waits until the globals have been announced and RegistryGlobal has bound them; the seat check
     below relies on it. */
  wl_display_roundtrip(Display);
  if (!W.Seat)
    Fail("the compositor has no seat");
  wl_seat_add_listener(W.Seat, &SeatListener, NULL);
  /* The keyboard comes before the window, so the request for it is already made when the window
     appears and can be given the focus. */
  if (Keyboard)
    AddKeyboard();
  if (Title)
    ShowWindow(Display, Title);
  /* Once this returns the compositor has handled all requests sent so far, which is what "ready"
     promises. */
  wl_display_roundtrip(Display);
  printf("ready\n");
  /* Output to a pipe is buffered, so a waiting test would not see the line without the flush. */
  fflush(stdout);
  /* Blocks until events come and runs their handlers, and ends only when the connection fails. */
  while (wl_display_dispatch(Display) >= 0) {
  }
  return errno == 0 ? 0 : 1;
}
