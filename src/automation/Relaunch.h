#pragma once
// Link-death recovery: restarting the game after a lost connection. For now
// it keeps when the restart is due.
namespace kelvo {

class TRelaunch final {
public:
  // When the game is to be restarted (date-time); 0 = none.
  double RestartAt = 0;
};

} // namespace kelvo
