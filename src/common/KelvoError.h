#pragma once
// The one error type of the program: an exception that carries the message
// text the user sees in the error display.
#include <stdexcept>
#include <string>

namespace kelvo {

class KelvoError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace kelvo
