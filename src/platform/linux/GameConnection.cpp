/*
 * Builds a report on how keys would reach the game. CheckGameConnection asks three sources in
 * turn: the process search, the key helper and the X11 window system. Their answers are first
 * written down as findings, then decide the path of each kind of key, and last select the advice.
 * Text joins the three lists into what the player reads.
 */
#include "platform/linux/GameConnection.h"

namespace kelvo {

namespace {

std::string PrefixText(const std::string& Prefix) {
  return Prefix.empty() ? std::string("Wine's default prefix (~/.wine)") : "prefix " + Prefix;
}

} // namespace

std::string TGameConnectionReport::Text() const {
  std::string Out;
  for (const std::string& L : Findings)
    Out += L + "\n";
  Out += "\nHow the keys reach the game:\n";
  for (const std::string& L : Paths)
    Out += "- " + L + "\n";
  if (ToDo.empty()) {
    Out += "\nNothing is missing.";
  } else {
    Out += "\nWhat to do:\n";
    for (const std::string& L : ToDo)
      Out += "- " + L + "\n";
    // Drops the last newline, so both endings finish without one.
    Out.pop_back();
  }
  return Out;
}

// Adds exactly one finding for each of game, Wine, helper and X11, in that order, whatever the
// outcome.
TGameConnectionReport CheckGameConnection(TGameWine& Wine, TWineKeyHelper& Helper,
                                          TWindowSystem& X11Windows, const std::string& LogFile) {
  TGameConnectionReport R;
  // The search goes before the reading of Game(), so that the report tells what this check found.
  Wine.LookForGame(LogFile);
  const std::optional<TWineGameProcess>& Game = Wine.Game();
  if (Game && Game->Flatpak)
    R.Findings.push_back("The game runs in a Flatpak sandbox (process " +
                         std::to_string(Game->Pid) +
                         (Game->FlatpakApp.empty() ? "" : ", " + Game->FlatpakApp) + ").");
  else if (Game)
    R.Findings.push_back("The game runs (process " + std::to_string(Game->Pid) + ") under " +
                         Game->Loader + ", " + PrefixText(Game->Prefix) + ".");
  else
    R.Findings.push_back("The game is not running, or was not found: no Wine process runs "
                         "camelot.exe or works in the chat log's folder.");

  std::string Why;
  const std::optional<TWineRun> Run = Wine.Choose(Why);
  if (Run)
    R.Findings.push_back("Windows programs are run with " + Run->Command + ", " +
                         PrefixText(Run->Prefix) + ".");
  else
    R.Findings.push_back("No Wine may run in the game's prefix: " + Why + ".");

  // Three outcomes: no value means the helper does not run, 0 means it runs but sees no game
  // window, and any other value is the window. The advice below depends on keeping the first two
  // apart.
  const std::optional<uint64_t> HelperGame = Helper.FindWindow("DAoCMWC");
  const bool HelperHasGame = HelperGame && *HelperGame;
  if (!HelperGame)
    R.Findings.push_back("The key helper does not run: " + Helper.Error() + ".");
  else if (HelperHasGame)
    R.Findings.push_back("The key helper runs and finds the game's window.");
  else
    R.Findings.push_back("The key helper runs, but finds no game window in Wine.");

  const bool HasX = X11Windows.Available();
  // The window is looked for only when there is a display.
  const bool XGame = HasX && X11Windows.FindWindowByClass("DAoCMWC") != 0;
  R.Findings.push_back(!HasX   ? "There is no X11 display."
                       : XGame ? "The game's window is on the X11 display."
                               : "The X11 display shows no game window.");

  // The helper's path is preferred whenever it sees the game, even if X11 shows the window too.
  // Both branches list typed keys, background digit, Print and Num Lock in the same order.
  if (HelperHasGame) {
    R.Paths = {"Typed keys: through the key helper, while the game (or one of its own "
               "windows) is in front; never into another window.",
               "The background digit: through the key helper, whatever other program is in "
               "front.",
               "Print: through the key helper, to the game alone.",
               "Num Lock: through the key helper, to the game alone."};
  } else {
    R.Paths.push_back(HasX ? "Typed keys: through X11 (XTest) into whichever window has the "
                             "focus: keep the game in front."
                           : "Typed keys: none (no X11 display, and no key helper with the "
                             "game).");
    // Typed keys need only a display, since they go to the focused window; the digit is sent to
    // the game's own window, so that one must have been found.
    R.Paths.push_back(XGame ? "The background digit: through X11, which Wine takes only while "
                              "the game is its foreground window."
                            : "The background digit: none (the game's window is not found).");
    R.Paths.push_back("Print: none (it needs the key helper with the game).");
    R.Paths.push_back("Num Lock: none (it needs the key helper with the game).");
  }

  // An empty HelperProgram means there is no helper to start, so the advice is to build it. The
  // chain below blames the Wine command only when a program is set.
  if (!HelperGame && Helper.Settings().HelperProgram.empty())
    R.ToDo.push_back("Install the mingw-w64 compiler (gcc-mingw-w64-x86-64) and build Kelvo "
                     "again, so that the Wine key helper is built.");
  if (!Game)
    R.ToDo.push_back("Start the game, then check again.");
  // At most one piece of advice on the Wine command is given. The order matters: a sandboxed game
  // rules out the usual settings advice, and the last branch may read Run only because the one
  // before it has dealt with an empty Run.
  if (Game && Game->Flatpak)
    R.ToDo.push_back("A game in a Flatpak sandbox is not supported: set [Wine] Command to a "
                     "command that runs programs inside that sandbox, or run the game outside "
                     "Flatpak.");
  else if (!Run)
    R.ToDo.push_back("Set [Wine] Command (and [Wine] Prefix) in the settings file to the Wine "
                     "that runs the game.");
  else if (!HelperGame && !Helper.Settings().HelperProgram.empty() && Helper.Unusable())
    R.ToDo.push_back("Make sure " + Run->Command +
                     " runs, or set [Wine] Command to the Wine that runs the game.");
  // The process search sees the game while a running helper does not (HelperGame holds 0), which
  // is taken as a sign of two different prefixes.
  if (Game && HelperGame && !HelperHasGame)
    R.ToDo.push_back("The game runs, but not in the prefix the key helper uses: set [Wine] "
                     "Prefix to the game's prefix.");
  return R;
}

} // namespace kelvo
