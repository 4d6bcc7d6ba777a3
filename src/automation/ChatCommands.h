#pragma once
// The commands players say in the game's chat, which switch and tune the
// automation. None is understood yet; the engine owns the part so that the
// say handler has its place.

namespace kelvo {

class TChatCommands final {};

} // namespace kelvo
