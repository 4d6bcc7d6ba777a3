#pragma once
// The one place errors end: a handler that fails shows the error's text in a
// message box and the program goes on with the next event. No exception may
// reach Qt's event loop.
#include <functional>
#include <string>

namespace kelvo {

// Shows Text (Latin-1 bytes) the way errors are shown: a message box, or
// what a test put in its place.
void ShowError(const std::string& Text);
// Replaces the message box (tests record errors instead); an empty function
// brings the message box back.
void SetErrorDisplay(std::function<void(const std::string&)> Display);

// Runs Action; an exception becomes ShowError. Returns false when it failed.
bool Guarded(const std::function<void()>& Action);

} // namespace kelvo
