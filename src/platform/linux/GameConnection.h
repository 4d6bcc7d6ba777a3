#pragma once
// "Check the game connection": what Kelvo finds of the game and which path
// each kind of key would take, in plain words with what to do when something
// is missing. It sends no key: it only looks (and starts the key helper,
// which types nothing by itself).
#include "platform/WindowSystem.h"
#include "platform/linux/GameWine.h"
#include "platform/linux/WineKeyHelper.h"

#include <string>
#include <vector>

namespace kelvo {

struct TGameConnectionReport {
  // What was found, one finding a line.
  std::vector<std::string> Findings;
  // How typed keys, the background digit, Print and Num Lock reach the game.
  std::vector<std::string> Paths;
  // What the player can do about what is missing; empty when nothing is.
  std::vector<std::string> ToDo;
  // The whole report as the window shows it.
  std::string Text() const;
};

// X11Windows: the X11 window system without the helper's wrapping.
// LogFile: the chat log named on the File page (its folder is the game's).
TGameConnectionReport CheckGameConnection(TGameWine& Wine, TWineKeyHelper& Helper,
                                          TWindowSystem& X11Windows, const std::string& LogFile);

} // namespace kelvo
