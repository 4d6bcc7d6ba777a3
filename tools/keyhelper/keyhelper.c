/* Runs inside the game's Wine prefix and hands key messages to the game's
   window, so that a key reaches the game whichever window is active on the
   desktop: Wine drops synthetic X key events for a window it does not hold
   as its foreground, but its own window messages always arrive.

   Typed text goes through SendInput, which reaches Wine's foreground
   window only: it is sent while a window of the game's own process is in
   front (the game's login, conduct and licence windows are its own too),
   never into another program's window.

   Commands, one per line on standard input; one answer line each:
     find <class>                      -> "hwnd <n>" (0: no such window)
     send <hwnd> <msg> <wparam> <lparam> -> "ok" | "error <code>"
     front                             -> "front" | "notfront" (the game's
                                          process has Wine's foreground window)
     input <vk> <scan> <flags>         -> "ok" | "notfront" | "error <code>"
     foreground                        -> "hwnd <n>" (Wine's foreground window)
     title <hwnd>                      -> "title <text>"
     quit                              -> ends
   The first line written is "ready". Numbers are decimal. */
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0600 /* QueryFullProcessImageNameA */
#endif
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* A game that hangs must not hang the helper and, through it, Kelvo. */
#define SEND_TIMEOUT_MS 2000

static void Answer(const char* Text) {
  fputs(Text, stdout);
  fputc('\n', stdout);
  fflush(stdout);
}

static int ParseU64(const char** P, unsigned long long* Value) {
  char* End = NULL;
  while (**P == ' ')
    ++*P;
  if (**P < '0' || **P > '9')
    return 0;
  *Value = strtoull(*P, &End, 10);
  *P = End;
  return 1;
}

static void Find(const char* ClassName) {
  char Out[64];
  HWND Window = FindWindowA(ClassName, NULL);
  snprintf(Out, sizeof Out, "hwnd %llu", (unsigned long long)(UINT_PTR)Window);
  Answer(Out);
}

static void Send(const char* Args) {
  unsigned long long Window, Msg, WParam, LParam;
  DWORD_PTR Result = 0;
  char Out[64];
  if (!ParseU64(&Args, &Window) || !ParseU64(&Args, &Msg) || !ParseU64(&Args, &WParam) ||
      !ParseU64(&Args, &LParam)) {
    Answer("error bad-arguments");
    return;
  }
  /* Only key messages: the helper is no general remote control. */
  if (Msg != WM_KEYDOWN && Msg != WM_KEYUP && Msg != WM_CHAR) {
    Answer("error not-a-key-message");
    return;
  }
  /* Sent, not posted: the game's TranslateMessage would turn a posted
     WM_KEYDOWN into a second WM_CHAR. */
  if (!SendMessageTimeoutA((HWND)(UINT_PTR)Window, (UINT)Msg, (WPARAM)WParam, (LPARAM)LParam,
                           SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS, &Result)) {
    snprintf(Out, sizeof Out, "error %lu", (unsigned long)GetLastError());
    Answer(Out);
    return;
  }
  Answer("ok");
}

/* The game's program, whose windows may take typed keys. */
static const char GameProgram[] = "camelot.exe";

static int GameInFront(void) {
  char Path[MAX_PATH];
  DWORD Size = sizeof Path;
  DWORD Pid = 0;
  HANDLE Process;
  const char* Name;
  HWND Front = GetForegroundWindow();
  int Game = 0;
  if (!Front || !GetWindowThreadProcessId(Front, &Pid) || !Pid)
    return 0;
  Process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, Pid);
  if (!Process)
    return 0;
  if (QueryFullProcessImageNameA(Process, 0, Path, &Size)) {
    Name = strrchr(Path, '\\');
    Name = Name ? Name + 1 : Path;
    Game = _stricmp(Name, GameProgram) == 0;
  }
  CloseHandle(Process);
  return Game;
}

static void Front(void) {
  Answer(GameInFront() ? "front" : "notfront");
}

static void Input(const char* Args) {
  unsigned long long Vk, Scan, Flags;
  INPUT In;
  char Out[64];
  if (!ParseU64(&Args, &Vk) || !ParseU64(&Args, &Scan) || !ParseU64(&Args, &Flags) || Vk > 255 ||
      Scan > 255 || (Flags & ~(unsigned long long)(KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP))) {
    Answer("error bad-arguments");
    return;
  }
  /* Checked for every key: the player may have switched windows mid-string. */
  if (!GameInFront()) {
    Answer("notfront");
    return;
  }
  memset(&In, 0, sizeof In);
  In.type = INPUT_KEYBOARD;
  In.ki.wVk = (WORD)Vk;
  In.ki.wScan = (WORD)Scan;
  In.ki.dwFlags = (DWORD)Flags;
  if (SendInput(1, &In, sizeof In) != 1) {
    snprintf(Out, sizeof Out, "error %lu", (unsigned long)GetLastError());
    Answer(Out);
    return;
  }
  Answer("ok");
}

static void Foreground(void) {
  char Out[64];
  snprintf(Out, sizeof Out, "hwnd %llu", (unsigned long long)(UINT_PTR)GetForegroundWindow());
  Answer(Out);
}

static void Title(const char* Args) {
  unsigned long long Window;
  char Text[1024];
  char Out[1040];
  char* C;
  if (!ParseU64(&Args, &Window)) {
    Answer("error bad-arguments");
    return;
  }
  Text[0] = '\0';
  if (Window)
    GetWindowTextA((HWND)(UINT_PTR)Window, Text, sizeof Text);
  /* One answer is one line. */
  for (C = Text; *C; ++C)
    if (*C == '\r' || *C == '\n')
      *C = ' ';
  snprintf(Out, sizeof Out, "title %s", Text);
  Answer(Out);
}

int main(void) {
  char Line[512];
  setvbuf(stdin, NULL, _IONBF, 0);
  Answer("ready");
  while (fgets(Line, sizeof Line, stdin)) {
    Line[strcspn(Line, "\r\n")] = '\0';
    if (strncmp(Line, "find ", 5) == 0)
      Find(Line + 5);
    else if (strncmp(Line, "send ", 5) == 0)
      Send(Line + 5);
    else if (strcmp(Line, "front") == 0)
      Front();
    else if (strncmp(Line, "input ", 6) == 0)
      Input(Line + 6);
    else if (strcmp(Line, "foreground") == 0)
      Foreground();
    else if (strncmp(Line, "title ", 6) == 0)
      Title(Line + 6);
    else if (strcmp(Line, "quit") == 0)
      break;
    else
      Answer("error unknown-command");
  }
  return 0;
}
