/* Runs inside the game's Wine prefix and hands key messages to the game's
   window, so that a key reaches the game whichever window is active on the
   desktop: Wine drops synthetic X key events for a window it does not hold
   as its foreground, but its own window messages always arrive.

   Commands, one per line on standard input; one answer line each:
     find <class>                      -> "hwnd <n>" (0: no such window)
     send <hwnd> <msg> <wparam> <lparam> -> "ok" | "error <code>"
     quit                              -> ends
   The first line written is "ready". Numbers are decimal. */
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
    else if (strcmp(Line, "quit") == 0)
      break;
    else
      Answer("error unknown-command");
  }
  return 0;
}
