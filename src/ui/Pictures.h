#pragma once
// The program's pictures, drawn at run time so that no image files need to
// be found beside the program.
#include <QIcon>
#include <QPixmap>

namespace kelvo {

// The seven 16 x 16 toolbar pictures, indexes 0-6 (file, combat, task, map,
// drops, debug, lock).
QIcon ToolbarPicture(int Index);
// The 64 x 64 pictures of the parse-all, follow and session buttons (0-2).
QIcon BigButtonPicture(int Index);
// The File page's decorative picture, 115 x 100.
QPixmap KelvoPicture();
// A small padlock for the combat page's side locks.
QIcon PadlockPicture();

} // namespace kelvo
