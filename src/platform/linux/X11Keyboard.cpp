#include "platform/linux/X11Keyboard.h"

#include "common/Text.h"
#include "platform/UsLayout.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>
#include <string_view>
#include <utility>

namespace kelvo {

namespace {

// Xlib's error handler is one per process. Errors on our connections are
// counted and dropped: a window may vanish between finding and using it, and
// Xlib's default handler would end the program. Errors on anyone else's
// connection (Qt's) go to the handler that was there before.
struct TOpenDisplay {
  Display* Disp;
  int* Errors;
};
std::vector<TOpenDisplay> OpenDisplays;
XErrorHandler PreviousHandler = nullptr;
bool HandlerInstalled = false;

int OnXError(Display* D, XErrorEvent* E) {
  for (const TOpenDisplay& O : OpenDisplays)
    if (O.Disp == D) {
      ++*O.Errors;
      return 0;
    }
  return PreviousHandler ? PreviousHandler(D, E) : 0;
}

struct TXFree {
  void operator()(void* P) const {
    if (P)
      XFree(P);
  }
};

// The items of a property of this type and format (8: bytes, 32: longs, as
// Xlib returns them); none when it is absent or of another type.
template <class T>
std::vector<T> ReadProperty(Display* D, Window W, const char* Name, Atom Type, int Format) {
  std::vector<T> Out;
  const Atom Prop = XInternAtom(D, Name, True);
  if (Prop == None || Type == None) // None as the type would ask for any type
    return Out;
  Atom ActualType = None;
  int ActualFormat = 0;
  unsigned long Items = 0, After = 0;
  unsigned char* Data = nullptr;
  if (XGetWindowProperty(D, W, Prop, 0, 1 << 16, False, Type, &ActualType, &ActualFormat, &Items,
                         &After, &Data) != Success)
    return Out;
  std::unique_ptr<unsigned char, TXFree> Own(Data);
  if (Data && ActualType == Type && ActualFormat == Format) {
    const T* P = reinterpret_cast<const T*>(Data);
    Out.assign(P, P + Items);
  }
  return Out;
}

// Titles are Latin-1 inside Kelvo; what Latin-1 cannot hold becomes '?'.
std::string Utf8ToLatin1(std::string_view S) {
  std::string Out;
  for (size_t I = 0; I < S.size();) {
    const auto Lead = static_cast<unsigned char>(S[I++]);
    size_t Tail = 0;
    while (I + Tail < S.size() && Tail < 3 &&
           (static_cast<unsigned char>(S[I + Tail]) & 0xC0) == 0x80)
      ++Tail;
    if (Lead < 0x80)
      Out += static_cast<char>(Lead);
    else if ((Lead == 0xC2 || Lead == 0xC3) && Tail == 1)
      Out += static_cast<char>(((Lead & 0x03) << 6) | (static_cast<unsigned char>(S[I]) & 0x3F));
    else
      Out += '?';
    if (Lead >= 0x80)
      I += Tail;
  }
  return Out;
}

std::string TitleOf(Display* D, Window W) {
  const Atom Utf8 = XInternAtom(D, "UTF8_STRING", True);
  const auto Net = ReadProperty<char>(D, W, "_NET_WM_NAME", Utf8, 8);
  if (!Net.empty())
    return Utf8ToLatin1({Net.data(), Net.size()});
  XTextProperty Text{};
  if (!XGetWMName(D, W, &Text))
    return "";
  std::unique_ptr<unsigned char, TXFree> Own(Text.value);
  if (!Text.value || Text.format != 8)
    return "";
  // STRING is Latin-1 already; compound text keeps ASCII as it is.
  const std::string_view Bytes(reinterpret_cast<const char*>(Text.value), Text.nitems);
  return Text.encoding == Utf8 && Utf8 != None ? Utf8ToLatin1(Bytes) : std::string(Bytes);
}

bool HasClass(Display* D, Window W, const std::string& ClassName) {
  XClassHint Hint{};
  if (!XGetClassHint(D, W, &Hint))
    return false;
  std::unique_ptr<char, TXFree> Name(Hint.res_name), Class(Hint.res_class);
  auto Is = [&](std::string_view Want) {
    return (Name && SameText(Name.get(), Want)) || (Class && SameText(Class.get(), Want));
  };
  // Wine names every X window of a program after its executable, never
  // after the Win32 class.
  return Is(ClassName) || (SameText(ClassName, "DAoCMWC") && Is("camelot.exe"));
}

// Without a window manager's client list: the root's children, and theirs
// for a window manager that puts a frame around each client.
std::vector<Window> TopLevelWindows(Display* D, Window Root) {
  auto Children = [D](Window W) {
    Window RootRet = None, Parent = None, *Kids = nullptr;
    unsigned Count = 0;
    std::vector<Window> Out;
    if (XQueryTree(D, W, &RootRet, &Parent, &Kids, &Count)) {
      Out.assign(Kids, Kids + Count);
      if (Kids)
        XFree(Kids);
    }
    return Out;
  };
  std::vector<Window> All;
  for (Window W : Children(Root)) {
    All.push_back(W);
    for (Window Inner : Children(W))
      All.push_back(Inner);
  }
  return All;
}

constexpr int MinSide = 8; // Wine's hidden "Default IME" window is 1x1
constexpr std::string_view GameTitle = "Dark Age of Camelot";
constexpr std::string_view DialogTitles[] = {"Code of Conduct"};

int WindowScore(const XWindowAttributes& A, const std::string& Title) {
  bool Dialog = false;
  for (std::string_view T : DialogTitles)
    Dialog = Dialog || Title == T;
  return (A.map_state == IsViewable) * 4 + (Title == GameTitle) * 2 + !Dialog;
}

// The keys outside letters, digits and F1-F16, by virtual key.
constexpr struct {
  uint8_t Vk;
  unsigned long Keysym;
} NamedKeys[] = {
    {0x03, XK_Break},       {0x08, XK_BackSpace}, {0x09, XK_Tab},          {0x0C, XK_Clear},
    {0x0D, XK_Return},      {0x10, XK_Shift_L},   {0x11, XK_Control_L},    {0x12, XK_Alt_L},
    {0x14, XK_Caps_Lock},   {0x1B, XK_Escape},    {0x20, XK_space},        {0x21, XK_Prior},
    {0x22, XK_Next},        {0x23, XK_End},       {0x24, XK_Home},         {0x25, XK_Left},
    {0x26, XK_Up},          {0x27, XK_Right},     {0x28, XK_Down},         {0x2A, XK_Print},
    {0x2D, XK_Insert},      {0x2E, XK_Delete},    {0x2F, XK_Help},         {0x90, XK_Num_Lock},
    {0x91, XK_Scroll_Lock}, {0xBA, XK_semicolon}, {0xBB, XK_equal},        {0xBC, XK_comma},
    {0xBD, XK_minus},       {0xBE, XK_period},    {0xBF, XK_slash},        {0xC0, XK_grave},
    {0xDB, XK_bracketleft}, {0xDC, XK_backslash}, {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
};

// The keysym of a virtual key; 0 when the key has no mapping.
unsigned long VkToKeysym(uint8_t Vk) {
  if (Vk >= 'A' && Vk <= 'Z')
    return XK_a + (Vk - 'A');
  if (Vk >= '0' && Vk <= '9')
    return XK_0 + (Vk - '0');
  if (Vk >= 0x70 && Vk <= 0x7F)
    return XK_F1 + (Vk - 0x70);
  for (const auto& K : NamedKeys)
    if (K.Vk == Vk)
      return K.Keysym;
  return 0;
}

} // namespace

// ---- TX11Display ----

TX11Display::TX11Display() = default;
TX11Display::TX11Display(std::string Name) : FName(std::move(Name)) {}

TX11Display::~TX11Display() {
  if (!FDisplay)
    return;
  for (const TSpare& S : FSpares) {
    // A key left held would stay down in the game after its keycode is gone.
    if (S.Down && FXTest)
      XTestFakeKeyEvent(FDisplay, S.Keycode, False, CurrentTime);
    KeySym Nothing = NoSymbol;
    XChangeKeyboardMapping(FDisplay, static_cast<int>(S.Keycode), 1, &Nothing, 1);
  }
  XSync(FDisplay, False);
  XCloseDisplay(FDisplay);
  std::erase_if(OpenDisplays, [this](const TOpenDisplay& O) { return O.Disp == FDisplay; });
}

Display* TX11Display::Get() {
  if (FTried)
    return FDisplay;
  FTried = true;
  FDisplay = XOpenDisplay(FName.empty() ? nullptr : FName.c_str());
  if (!FDisplay)
    return nullptr;
  OpenDisplays.push_back({FDisplay, &FErrors});
  if (!HandlerInstalled) {
    PreviousHandler = XSetErrorHandler(OnXError);
    HandlerInstalled = true;
  }
  int Event = 0, Error = 0, Major = 0, Minor = 0, Opcode = 0;
  FXTest = XTestQueryExtension(FDisplay, &Event, &Error, &Major, &Minor);
  Major = XkbMajorVersion;
  Minor = XkbMinorVersion;
  FXkb = XkbQueryExtension(FDisplay, &Opcode, &Event, &Error, &Major, &Minor);
  return FDisplay;
}

bool TX11Display::HasXTest() {
  return Get() && FXTest;
}
bool TX11Display::HasXkb() {
  return Get() && FXkb;
}
int TX11Display::ErrorCount() const {
  return FErrors;
}

// Nobody selects input on this connection, but mapping changes arrive
// anyway; Xlib's keysym tables follow them only when they are read.
void TX11Display::ReadPendingEvents() {
  while (XPending(FDisplay) > 0) {
    XEvent E;
    XNextEvent(FDisplay, &E);
    if (E.type == MappingNotify)
      XRefreshKeyboardMapping(&E.xmapping);
  }
}

unsigned TX11Display::LayoutKeycode(unsigned long Keysym) {
  XkbStateRec State{};
  if (XkbGetState(FDisplay, XkbUseCoreKbd, &State) != Success)
    return 0;
  const unsigned Base = XkbBuildCoreState(0, State.group);
  // A keycode that has the keysym only on a shifted level would type
  // something else ('8' for '[' on a German layout): only the base level counts.
  auto Gives = [&](unsigned Keycode) {
    KeySym Sym = NoSymbol;
    unsigned Consumed = 0;
    return XkbLookupKeySym(FDisplay, static_cast<KeyCode>(Keycode), Base, &Consumed, &Sym) &&
           Sym == Keysym;
  };
  const unsigned Guess = XKeysymToKeycode(FDisplay, Keysym);
  if (Guess && Gives(Guess))
    return Guess;
  int Min = 0, Max = 0;
  XDisplayKeycodes(FDisplay, &Min, &Max);
  for (int K = Min; K <= Max; ++K)
    if (Gives(static_cast<unsigned>(K)))
      return static_cast<unsigned>(K);
  return 0;
}

bool TX11Display::StillBound(const TSpare& S) {
  int PerKey = 0;
  std::unique_ptr<KeySym, TXFree> Map(
      XGetKeyboardMapping(FDisplay, static_cast<KeyCode>(S.Keycode), 1, &PerKey));
  return Map && PerKey > 0 && *Map == S.Keysym;
}

TX11Display::TSpare* TX11Display::BindSpare(unsigned long Keysym) {
  TSpare* Slot = nullptr;
  int Min = 0, Max = 0, PerKey = 0;
  XDisplayKeycodes(FDisplay, &Min, &Max);
  std::unique_ptr<KeySym, TXFree> Map(
      XGetKeyboardMapping(FDisplay, static_cast<KeyCode>(Min), Max - Min + 1, &PerKey));
  // From the top: the low keycodes are the real keys of most keyboards.
  for (int K = Max; Map && K >= Min && !Slot; --K) {
    bool Empty = true;
    for (int I = 0; I < PerKey; ++I)
      Empty = Empty && Map.get()[(K - Min) * PerKey + I] == NoSymbol;
    if (Empty) {
      FSpares.push_back({static_cast<unsigned>(K)});
      Slot = &FSpares.back();
    }
  }
  if (!Slot)
    for (TSpare& S : FSpares)
      if (!S.Down && (!Slot || S.LastUse < Slot->LastUse))
        Slot = &S;
  if (!Slot)
    return nullptr;
  KeySym Sym = Keysym;
  XChangeKeyboardMapping(FDisplay, static_cast<int>(Slot->Keycode), 1, &Sym, 1);
  Slot->Keysym = Keysym;
  return Slot;
}

unsigned TX11Display::KeycodeForVk(uint8_t Vk, bool Press) {
  const unsigned long Keysym = VkToKeysym(Vk);
  if (!Keysym || !HasXkb())
    return 0;
  ReadPendingEvents();
  TSpare* Spare = nullptr;
  for (TSpare& S : FSpares)
    if (S.Keysym == Keysym)
      Spare = &S;
  // A desktop that reloads its keymap takes the spare back; a release still
  // goes to the keycode that was pressed.
  if (Spare && Press && !StillBound(*Spare)) {
    FSpares.erase(FSpares.begin() + (Spare - FSpares.data()));
    Spare = nullptr;
  }
  if (!Spare) {
    if (const unsigned Keycode = LayoutKeycode(Keysym))
      return Keycode;
    // Nothing of ours holds this key down: no release to send.
    if (!Press)
      return 0;
    if (!(Spare = BindSpare(Keysym)))
      return 0;
  }
  Spare->Down = Press;
  Spare->LastUse = ++FUses;
  return Spare->Keycode;
}

// ---- TX11Keyboard ----

bool TX11Keyboard::Available() {
  return FDisplay.HasXTest() && FDisplay.HasXkb();
}

void TX11Keyboard::KeybdEvent(uint8_t Vk, uint8_t, uint32_t Flags) {
  if (!Available())
    return;
  const bool Press = !(Flags & KEYEVENTF_KEYUP);
  if (const unsigned Keycode = FDisplay.KeycodeForVk(Vk, Press)) {
    XTestFakeKeyEvent(FDisplay.Get(), Keycode, Press, CurrentTime);
    XFlush(FDisplay.Get());
  }
}

int16_t TX11Keyboard::VkKeyScan(char Ch) {
  return UsVkKeyScan(Ch);
}

uint32_t TX11Keyboard::MapVirtualKey(uint32_t Vk) {
  return Vk <= 0xFF ? UsScanCode(static_cast<uint8_t>(Vk)) : 0;
}

bool TX11Keyboard::NumLockOn() {
  if (!Available())
    return false;
  Display* D = FDisplay.Get();
  const unsigned Mask = XkbKeysymToModifiers(D, XK_Num_Lock);
  XkbStateRec State{};
  return Mask && XkbGetState(D, XkbUseCoreKbd, &State) == Success && (State.locked_mods & Mask);
}

void TX11Keyboard::SetNumLock(bool On) {
  if (!Available())
    return;
  Display* D = FDisplay.Get();
  if (const unsigned Mask = XkbKeysymToModifiers(D, XK_Num_Lock)) {
    XkbLockModifiers(D, XkbUseCoreKbd, Mask, On ? Mask : 0);
    XFlush(D);
  }
}

void TX11Keyboard::DrainKeyMessages() {
  if (Available() && FDrain)
    FDrain();
}

// ---- TX11WindowSystem ----

bool TX11WindowSystem::Available() {
  return FDisplay.Get() != nullptr;
}

TWindowHandle TX11WindowSystem::ForegroundWindow() {
  Display* D = FDisplay.Get();
  if (!D)
    return 0;
  const auto Active =
      ReadProperty<unsigned long>(D, DefaultRootWindow(D), "_NET_ACTIVE_WINDOW", XA_WINDOW, 32);
  if (!Active.empty() && Active[0] != None)
    return Active[0];
  Window Focus = None;
  int Revert = 0;
  XGetInputFocus(D, &Focus, &Revert);
  return Focus == None || Focus == PointerRoot ? 0 : Focus;
}

TWindowHandle TX11WindowSystem::FindWindowByClass(const std::string& ClassName) {
  Display* D = FDisplay.Get();
  if (!D || ClassName.empty())
    return 0;
  const Window Root = DefaultRootWindow(D);
  auto Windows = ReadProperty<unsigned long>(D, Root, "_NET_CLIENT_LIST", XA_WINDOW, 32);
  if (Windows.empty())
    Windows = TopLevelWindows(D, Root);
  TWindowHandle Best = 0;
  int BestScore = -1;
  for (Window W : Windows) {
    XWindowAttributes A{};
    if (!HasClass(D, W, ClassName) || !XGetWindowAttributes(D, W, &A) || A.width < MinSide ||
        A.height < MinSide)
      continue;
    if (const int Score = WindowScore(A, TitleOf(D, W)); Score > BestScore) {
      Best = W;
      BestScore = Score;
    }
  }
  return Best;
}

void TX11WindowSystem::SendKeyMessage(TWindowHandle W, uint32_t Msg, uint32_t WParam, uint32_t) {
  Display* D = FDisplay.Get();
  if (!D || !W || (Msg != WM_KEYDOWN && Msg != WM_KEYUP) || WParam > 0xFF)
    return;
  const bool Press = Msg == WM_KEYDOWN;
  const unsigned Keycode = FDisplay.KeycodeForVk(static_cast<uint8_t>(WParam), Press);
  if (!Keycode)
    return;
  XEvent E{};
  XKeyEvent& K = E.xkey;
  K.type = Press ? KeyPress : KeyRelease;
  K.display = D;
  K.window = W;
  K.root = DefaultRootWindow(D);
  K.subwindow = W;
  K.time = CurrentTime;
  K.x = K.y = K.x_root = K.y_root = 1;
  K.state = 0; // Wine ignores modifiers given only here
  K.keycode = Keycode;
  K.same_screen = True;
  XSendEvent(D, W, False, Press ? KeyPressMask : KeyReleaseMask, &E);
  XFlush(D);
}

std::string TX11WindowSystem::WindowTitle(TWindowHandle W) {
  Display* D = FDisplay.Get();
  return D && W ? TitleOf(D, W) : "";
}

} // namespace kelvo
