#pragma once
// A failure that ends an accelerator command without a report: a refused name, or the file
// system itself failing. Bad content of a state file is a message text, never this.
#include <stdexcept>
#include <string>

namespace accelerator {

struct AcceleratorError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace accelerator
