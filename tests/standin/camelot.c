/* A stand-in for the game, for the end-to-end tests: a Win32 program run
   under Wine whose window has the game's class and title, that answers keys
   the way the automation expects of the game and writes what happens to a
   chat log in the game's format, in its working folder.

   Start-up settings come from camelot.ini beside the program (the relaunch
   starts it without arguments), one Name=Value a line:
     Login=1              start at the login screens: " ", " ", the password
                          and Enter, then "l" enters the world (default 0:
                          start in the world)
     Conduct=1            after the password, "Code of Conduct" and "End User
                          License Agreement" windows, each closed by Space
     LinkDeadAfterMs=N    N ms after entering the world the connection is
                          lost: " Hit ESCAPE to exit.", then Escape quits
     SwingMs, EnemyAttackMs, CraftMs, EnemyHealth, EnemyDamage
                          fight and crafting times (ms), the damage an enemy
                          takes before it dies and the damage of its hits
                          (0: 7 to 15)
     Qualities=99,100     crafting results in turn (0: the craft fails)
     Key<c>=<action>      what the character key c does: pull, attack,
                          style <name>, craft <item>, cast <spell>
   Files written to the working folder, for the tests to read:
     chat.log             the game's log, appended to, never truncated
     camelot-keys.txt     every keyboard message any of its windows receives
     camelot-events.txt   what the game did with them, one event a line
     camelot-input.txt    the text standing in the open command line or chat
                          input (empty when none is open), rewritten whole */
#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define GAME_CLASS "DAoCMWC"
#define GAME_TITLE "Dark Age of Camelot"
#define DIALOG_CLASS "CamelotStandInDialog"
#define MAX_KEYS 64
#define MAX_QUALITIES 32
#define MAX_TEXT 1024

enum { TIMER_SWING = 1, TIMER_ENEMY, TIMER_CRAFT, TIMER_LINKDEAD };

typedef enum {
  ST_SPLASH1,
  ST_SPLASH2,
  ST_PASSWORD,
  ST_CONDUCT,
  ST_EULA,
  ST_CHARACTER,
  ST_WORLD,
  ST_LINKDEAD
} TState;

typedef enum { ACT_NONE, ACT_PULL, ACT_ATTACK, ACT_STYLE, ACT_CRAFT, ACT_CAST } TActionKind;

typedef struct {
  char Key;
  TActionKind Kind;
  char Arg[64];
} TBinding;

/* The scripted enemies, selected in turn by [f8]. Item names carry the
   article "a" and no digit, so the drop and the pick-up line name the same
   item. */
typedef struct {
  const char* Name;
  const char* Items[2];
  int Experience;
} TEnemy;

static const TEnemy Enemies[] = {
    {"goblin", {"Rusty Dagger", "Bronze Key"}, 1234},
    {"grey wolf", {"Wolf Pelt", NULL}, 820},
    {"forest giant", {"Giant Tooth", NULL}, 2150},
};
#define ENEMY_COUNT ((int)(sizeof Enemies / sizeof Enemies[0]))

static const char* const BodyParts[] = {"torso", "arm", "head", "leg", "hand", "foot"};
static const int OwnDamage[] = {23, 31, 18, 27, 35};

static struct {
  int Login, Conduct;
  int LinkDeadAfterMs, SwingMs, EnemyAttackMs, CraftMs, EnemyHealth, EnemyDamage;
  int Qualities[MAX_QUALITIES], QualityCount;
  TBinding Keys[MAX_KEYS];
  int KeyCount;
} Cfg;

static struct {
  TState State;
  HWND Game, Dialog;
  int Target;      /* index into Enemies, -1: none */
  int Fighting;    /* the target fights us */
  int EnemyDamage; /* damage dealt to the target so far */
  int Swings, EnemyAttacks, Crafts;
  char PendingStyle[64];
  const char* Ground[2]; /* items lying on the ground */
  int LootSelected;
  int Sitting;
  char CraftItem[64];
  char Input[MAX_TEXT]; /* open command line or chat input */
  int InputOpen;        /* 0, '/' or '\'' */
  char Password[64];
  int NextEnemy;
} G;

/* ---- files ---- */

static FILE* OpenAppend(const char* Name) {
  FILE* F = fopen(Name, "ab");
  if (!F) {
    fprintf(stderr, "camelot: cannot open %s\n", Name);
    exit(2);
  }
  return F;
}

static FILE *ChatLog, *KeyJournal, *EventJournal;

static void Event(const char* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  vfprintf(EventJournal, Format, Args);
  va_end(Args);
  fputs("\n", EventJournal);
  fflush(EventJournal);
}

/* One chat log line with the game's "[hh:mm:ss] " stamp and CR LF. */
static void Chat(const char* Format, ...) {
  SYSTEMTIME Now;
  va_list Args;
  GetLocalTime(&Now);
  fprintf(ChatLog, "[%02d:%02d:%02d] ", Now.wHour, Now.wMinute, Now.wSecond);
  va_start(Args, Format);
  vfprintf(ChatLog, Format, Args);
  va_end(Args);
  fputs("\r\n", ChatLog);
  fflush(ChatLog);
}

static void ChatHeader(const char* Word) {
  static const char* const Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  SYSTEMTIME Now;
  GetLocalTime(&Now);
  fprintf(ChatLog, "*** Chat Log %s: %s %s %02d %02d:%02d:%02d %04d\r\n", Word,
          Days[Now.wDayOfWeek % 7], Months[(Now.wMonth + 11) % 12], Now.wDay, Now.wHour,
          Now.wMinute, Now.wSecond, Now.wYear);
  fflush(ChatLog);
}

/* Written whole and renamed over the old one, so a test never reads half. */
static void SaveInput(void) {
  FILE* F = fopen("camelot-input.txt.tmp", "wb");
  if (!F)
    return;
  fputs(G.InputOpen ? G.Input : "", F);
  fclose(F);
  MoveFileExA("camelot-input.txt.tmp", "camelot-input.txt", MOVEFILE_REPLACE_EXISTING);
}

/* ---- start-up settings ---- */

static void ReadBinding(char Key, const char* Value) {
  TBinding* B;
  if (Cfg.KeyCount == MAX_KEYS)
    return;
  B = &Cfg.Keys[Cfg.KeyCount++];
  B->Key = Key;
  B->Kind = ACT_NONE;
  if (strcmp(Value, "pull") == 0)
    B->Kind = ACT_PULL;
  else if (strcmp(Value, "attack") == 0)
    B->Kind = ACT_ATTACK;
  else if (strncmp(Value, "style ", 6) == 0)
    B->Kind = ACT_STYLE;
  else if (strncmp(Value, "craft ", 6) == 0)
    B->Kind = ACT_CRAFT;
  else if (strncmp(Value, "cast ", 5) == 0)
    B->Kind = ACT_CAST;
  else
    fprintf(stderr, "camelot: unknown action %s\n", Value);
  if (B->Kind != ACT_NONE && B->Kind != ACT_PULL && B->Kind != ACT_ATTACK)
    snprintf(B->Arg, sizeof B->Arg, "%s", strchr(Value, ' ') + 1);
}

static void ReadSettings(void) {
  char Path[MAX_PATH], Line[512];
  char* Slash;
  FILE* F;
  Cfg.SwingMs = 1000;
  Cfg.EnemyAttackMs = 1300;
  Cfg.CraftMs = 500;
  Cfg.EnemyHealth = 80;
  Cfg.Qualities[0] = 99;
  Cfg.QualityCount = 1;
  GetModuleFileNameA(NULL, Path, sizeof Path);
  Slash = strrchr(Path, '\\');
  strcpy(Slash ? Slash + 1 : Path, "camelot.ini");
  F = fopen(Path, "rb");
  if (!F)
    return;
  while (fgets(Line, sizeof Line, F)) {
    char* Eq = strchr(Line, '=');
    Line[strcspn(Line, "\r\n")] = '\0';
    if (!Eq || Line[0] == '#')
      continue;
    *Eq = '\0';
    if (strcmp(Line, "Login") == 0)
      Cfg.Login = atoi(Eq + 1);
    else if (strcmp(Line, "Conduct") == 0)
      Cfg.Conduct = atoi(Eq + 1);
    else if (strcmp(Line, "LinkDeadAfterMs") == 0)
      Cfg.LinkDeadAfterMs = atoi(Eq + 1);
    else if (strcmp(Line, "SwingMs") == 0)
      Cfg.SwingMs = atoi(Eq + 1);
    else if (strcmp(Line, "EnemyAttackMs") == 0)
      Cfg.EnemyAttackMs = atoi(Eq + 1);
    else if (strcmp(Line, "CraftMs") == 0)
      Cfg.CraftMs = atoi(Eq + 1);
    else if (strcmp(Line, "EnemyHealth") == 0)
      Cfg.EnemyHealth = atoi(Eq + 1);
    else if (strcmp(Line, "EnemyDamage") == 0)
      Cfg.EnemyDamage = atoi(Eq + 1);
    else if (strcmp(Line, "Qualities") == 0) {
      char* P = Eq + 1;
      Cfg.QualityCount = 0;
      while (*P && Cfg.QualityCount < MAX_QUALITIES) {
        Cfg.Qualities[Cfg.QualityCount++] = (int)strtol(P, &P, 10);
        while (*P == ',' || *P == ' ')
          ++P;
      }
      if (!Cfg.QualityCount)
        Cfg.Qualities[Cfg.QualityCount++] = 99;
    } else if (strncmp(Line, "Key", 3) == 0 && Line[3] && !Line[4])
      ReadBinding(Line[3], Eq + 1);
  }
  fclose(F);
}

/* ---- the world ---- */

static void EnterWorld(void) {
  G.State = ST_WORLD;
  G.Target = -1;
  ChatHeader("Opened");
  Event("world");
  if (Cfg.LinkDeadAfterMs > 0)
    SetTimer(G.Game, TIMER_LINKDEAD, (UINT)Cfg.LinkDeadAfterMs, NULL);
}

static void StopFight(void) {
  KillTimer(G.Game, TIMER_SWING);
  KillTimer(G.Game, TIMER_ENEMY);
  G.Fighting = 0;
  G.PendingStyle[0] = '\0';
}

static void StartFight(void) {
  if (G.Target < 0 || G.Fighting)
    return;
  G.Fighting = 1;
  G.EnemyDamage = 0;
  if (G.Sitting) {
    G.Sitting = 0;
    Chat("You stand up.");
  }
  Chat("You enter combat mode and target [the %s]", Enemies[G.Target].Name);
  Event("fight %s", Enemies[G.Target].Name);
  SetTimer(G.Game, TIMER_SWING, (UINT)Cfg.SwingMs, NULL);
  SetTimer(G.Game, TIMER_ENEMY, (UINT)Cfg.EnemyAttackMs, NULL);
}

static void EnemyDies(void) {
  const TEnemy* E = &Enemies[G.Target];
  int I;
  StopFight();
  Chat("The %s dies!", E->Name);
  Chat("You get %d,%03d experience points.", E->Experience / 1000, E->Experience % 1000);
  for (I = 0; I < 2; ++I) {
    G.Ground[I] = E->Items[I];
    if (E->Items[I])
      Chat("The %s drops a %s.", E->Name, E->Items[I]);
  }
  Event("killed %s", E->Name);
  G.Target = -1;
}

/* The character's swing: a prepared style is performed on it, and every
   fourth swing misses. */
static void OwnSwing(void) {
  const TEnemy* E = &Enemies[G.Target];
  int Damage;
  ++G.Swings;
  if (G.Swings % 4 == 0) {
    Chat("You miss!");
    G.PendingStyle[0] = '\0';
    return;
  }
  Damage = OwnDamage[G.Swings % 5];
  if (G.PendingStyle[0]) {
    Chat("You perform your %s perfectly.", G.PendingStyle);
    Event("performed %s", G.PendingStyle);
    G.PendingStyle[0] = '\0';
    Damage += 20;
  }
  Chat("You attack the %s with your sword and hit for %d damage!", E->Name, Damage);
  G.EnemyDamage += Damage;
  if (G.EnemyDamage >= Cfg.EnemyHealth)
    EnemyDies();
}

static void EnemySwing(void) {
  const char* Name = Enemies[G.Target].Name;
  switch (G.EnemyAttacks++ % 5) {
  case 0:
  case 3:
    Chat("The %s hits your %s for %d damage!", Name,
         BodyParts[(G.EnemyAttacks / 5) % (int)(sizeof BodyParts / sizeof BodyParts[0])],
         Cfg.EnemyDamage > 0 ? Cfg.EnemyDamage : 7 + G.EnemyAttacks % 9);
    break;
  case 1:
    Chat("The %s attacks you and misses!", Name);
    break;
  case 2:
    Chat("The %s attacks you and you block the blow!", Name);
    break;
  default:
    Chat("The %s attacks you and you parry the blow!", Name);
    break;
  }
}

static void FinishCraft(void) {
  const int Quality = Cfg.Qualities[G.Crafts++ % Cfg.QualityCount];
  if (Quality <= 0) {
    Chat("You fail to make a %s.", G.CraftItem);
    Event("craft failed %s", G.CraftItem);
  } else {
    Chat("You successfully make a %s!  (%d)", G.CraftItem, Quality);
    Event("craft %s %d", G.CraftItem, Quality);
  }
  G.CraftItem[0] = '\0';
}

static void Act(const TBinding* B) {
  switch (B->Kind) {
  case ACT_PULL:
  case ACT_ATTACK:
    Event(B->Kind == ACT_PULL ? "pull" : "attack");
    StartFight();
    break;
  case ACT_STYLE:
    if (!G.Fighting) {
      Chat("You must be in combat mode to select your next attack style!");
      break;
    }
    snprintf(G.PendingStyle, sizeof G.PendingStyle, "%s", B->Arg);
    Chat("You prepare to perform a %s!", B->Arg);
    Event("style %s", B->Arg);
    break;
  case ACT_CRAFT:
    if (G.CraftItem[0])
      break; /* one craft at a time, as in the game */
    snprintf(G.CraftItem, sizeof G.CraftItem, "%s", B->Arg);
    Event("crafting %s", B->Arg);
    SetTimer(G.Game, TIMER_CRAFT, (UINT)Cfg.CraftMs, NULL);
    break;
  case ACT_CAST:
    Chat("You cast a %s spell!", B->Arg);
    Event("cast %s", B->Arg);
    break;
  case ACT_NONE:
    break;
  }
}

static void RunCommand(const char* Text) {
  Event("command %s", Text);
  if (strcmp(Text, "/quit") == 0) {
    ChatHeader("Closed");
    PostQuitMessage(0);
  }
}

/* A character typed while an input line is open. */
static void InputChar(unsigned Ch) {
  const size_t Len = strlen(G.Input);
  if (Ch == '\r') {
    const int Kind = G.InputOpen;
    G.InputOpen = 0;
    if (Kind == '/')
      RunCommand(G.Input);
    else if (G.Input[0]) {
      Chat("@@You say, \"%s\"", G.Input);
      Event("say %s", G.Input);
    }
    G.Input[0] = '\0';
  } else if (Ch == 0x1B) {
    G.InputOpen = 0;
    G.Input[0] = '\0';
  } else if (Ch == '\b') {
    if (Len)
      G.Input[Len - 1] = '\0';
  } else if (Ch >= 0x20 && Len + 1 < sizeof G.Input) {
    G.Input[Len] = (char)Ch;
    G.Input[Len + 1] = '\0';
  }
  SaveInput();
}

static void WorldChar(unsigned Ch) {
  int I;
  if (G.InputOpen) {
    InputChar(Ch);
    return;
  }
  if (Ch == '/' || Ch == '\'') {
    G.InputOpen = (int)Ch;
    strcpy(G.Input, Ch == '/' ? "/" : "");
    SaveInput();
    return;
  }
  for (I = 0; I < Cfg.KeyCount; ++I)
    if (Cfg.Keys[I].Key == (char)Ch) {
      Act(&Cfg.Keys[I]);
      return;
    }
  switch (Ch) {
  case 'n':
    if (G.Target >= 0) {
      Chat("You examine the %s.  It is aggressive towards you.", Enemies[G.Target].Name);
      Event("examine %s", Enemies[G.Target].Name);
    }
    break;
  case 'c':
    G.Sitting = !G.Sitting;
    Event(G.Sitting ? "sit" : "stand");
    if (!G.Sitting)
      Chat("You stand up.");
    break;
  case 'g':
    if (G.LootSelected >= 0) {
      Chat("You get a %s and put it in your backpack.", G.Ground[G.LootSelected]);
      Event("get %s", G.Ground[G.LootSelected]);
      G.Ground[G.LootSelected] = NULL;
      G.LootSelected = -1;
    }
    break;
  default:
    if (Ch >= '0' && Ch <= '9')
      Event("slot %c", (char)Ch);
    break;
  }
}

/* Keys that make no character. */
static void WorldKey(unsigned Vk) {
  int I;
  if (G.InputOpen)
    return;
  if (Vk == VK_F8) {
    if (!G.Fighting) {
      G.Target = G.NextEnemy++ % ENEMY_COUNT;
      Event("target %s", Enemies[G.Target].Name);
    }
  } else if (Vk == VK_F7) {
    G.LootSelected = -1;
    for (I = 0; I < 2 && G.LootSelected < 0; ++I)
      if (G.Ground[I])
        G.LootSelected = I;
    Event(G.LootSelected >= 0 ? "loot selected" : "no loot");
  } else if (Vk == VK_F6) {
    Event("attack");
    StartFight();
  } else if (Vk >= '0' && Vk <= '9' && GetKeyState(VK_SHIFT) < 0) {
    Event("quickbar %c", (char)Vk);
  }
}

static void ShowDialog(const char* Title) {
  G.Dialog = CreateWindowExA(0, DIALOG_CLASS, Title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 120, 120,
                             420, 300, NULL, NULL, GetModuleHandleA(NULL), NULL);
  SetForegroundWindow(G.Dialog);
  SetFocus(G.Dialog);
}

static void CloseDialog(void) {
  HWND Dialog = G.Dialog;
  G.Dialog = NULL;
  DestroyWindow(Dialog);
  if (G.State == ST_CONDUCT) {
    G.State = ST_EULA;
    ShowDialog("End User License Agreement");
  } else {
    G.State = ST_CHARACTER;
    SetForegroundWindow(G.Game);
    SetFocus(G.Game);
  }
}

static void LoginChar(unsigned Ch) {
  switch (G.State) {
  case ST_SPLASH1:
  case ST_SPLASH2:
    if (Ch == ' ') {
      Event("splash %d", G.State == ST_SPLASH1 ? 1 : 2);
      G.State = G.State == ST_SPLASH1 ? ST_SPLASH2 : ST_PASSWORD;
    }
    break;
  case ST_PASSWORD:
    if (Ch == '\r') {
      Event("password %s", G.Password);
      if (Cfg.Conduct) {
        G.State = ST_CONDUCT;
        ShowDialog("Code of Conduct");
      } else
        G.State = ST_CHARACTER;
    } else if (Ch >= 0x20 && strlen(G.Password) + 1 < sizeof G.Password)
      G.Password[strlen(G.Password)] = (char)Ch;
    break;
  case ST_CHARACTER:
    if (Ch == 'l')
      EnterWorld();
    break;
  default:
    break;
  }
}

static const char* MessageName(UINT Msg) {
  switch (Msg) {
  case WM_KEYDOWN:
    return "WM_KEYDOWN";
  case WM_KEYUP:
    return "WM_KEYUP";
  case WM_CHAR:
    return "WM_CHAR";
  case WM_SYSKEYDOWN:
    return "WM_SYSKEYDOWN";
  case WM_SYSKEYUP:
    return "WM_SYSKEYUP";
  case WM_SYSCHAR:
    return "WM_SYSCHAR";
  default:
    return NULL;
  }
}

static void RecordKey(const char* Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  const char* Name = MessageName(Msg);
  if (!Name)
    return;
  fprintf(KeyJournal, "%s %s 0x%02X 0x%08lX\n", Window, Name, (unsigned)WParam,
          (unsigned long)(DWORD)LParam);
  fflush(KeyJournal);
}

static LRESULT CALLBACK DialogProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  RecordKey(G.State == ST_CONDUCT ? "conduct" : "eula", Msg, WParam, LParam);
  if (Msg == WM_CHAR && WParam == ' ' && Window == G.Dialog) {
    Event(G.State == ST_CONDUCT ? "conduct closed" : "eula closed");
    CloseDialog();
    return 0;
  }
  return DefWindowProcA(Window, Msg, WParam, LParam);
}

static LRESULT CALLBACK GameProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  RecordKey("game", Msg, WParam, LParam);
  switch (Msg) {
  case WM_CHAR:
    if (G.State == ST_WORLD)
      WorldChar((unsigned)WParam);
    else if (G.State != ST_LINKDEAD)
      LoginChar((unsigned)WParam);
    return 0;
  case WM_KEYDOWN:
    if (G.State == ST_WORLD)
      WorldKey((unsigned)WParam);
    else if (G.State == ST_LINKDEAD && WParam == VK_ESCAPE) {
      Event("escape");
      PostQuitMessage(0);
    }
    return 0;
  case WM_TIMER:
    if (WParam == TIMER_SWING && G.Fighting)
      OwnSwing();
    else if (WParam == TIMER_ENEMY && G.Fighting)
      EnemySwing();
    else if (WParam == TIMER_CRAFT) {
      KillTimer(Window, TIMER_CRAFT);
      FinishCraft();
    } else if (WParam == TIMER_LINKDEAD) {
      KillTimer(Window, TIMER_LINKDEAD);
      StopFight();
      KillTimer(Window, TIMER_CRAFT);
      G.State = ST_LINKDEAD;
      Chat(" Hit ESCAPE to exit.");
      Event("link dead");
    }
    return 0;
  case WM_DESTROY:
    PostQuitMessage(0);
    return 0;
  default:
    return DefWindowProcA(Window, Msg, WParam, LParam);
  }
}

static ATOM Register(const char* ClassName, WNDPROC Proc) {
  WNDCLASSA C;
  memset(&C, 0, sizeof C);
  C.lpfnWndProc = Proc;
  C.hInstance = GetModuleHandleA(NULL);
  C.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
  C.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  C.lpszClassName = ClassName;
  return RegisterClassA(&C);
}

int main(void) {
  MSG Msg;
  ReadSettings();
  ChatLog = OpenAppend("chat.log");
  KeyJournal = OpenAppend("camelot-keys.txt");
  EventJournal = OpenAppend("camelot-events.txt");
  G.Target = -1;
  G.LootSelected = -1;
  SaveInput();
  if (!Register(GAME_CLASS, GameProc) || !Register(DIALOG_CLASS, DialogProc)) {
    fprintf(stderr, "camelot: cannot register the window classes\n");
    return 2;
  }
  G.Game = CreateWindowExA(0, GAME_CLASS, GAME_TITLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640,
                           480, NULL, NULL, GetModuleHandleA(NULL), NULL);
  if (!G.Game) {
    fprintf(stderr, "camelot: cannot create the window\n");
    return 2;
  }
  SetForegroundWindow(G.Game);
  Event("started");
  if (Cfg.Login)
    G.State = ST_SPLASH1;
  else
    EnterWorld();
  /* The game's own loop: TranslateMessage makes WM_CHAR from the key
     messages that come through the queue, which is why a posted key message
     would give a second character and a sent one does not. */
  while (GetMessageA(&Msg, NULL, 0, 0) > 0) {
    TranslateMessage(&Msg);
    DispatchMessageA(&Msg);
  }
  Event("quit");
  fclose(ChatLog);
  fclose(KeyJournal);
  fclose(EventJournal);
  return 0;
}
