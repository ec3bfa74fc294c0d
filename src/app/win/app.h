// The application object: from the process's start to the end of the main
// window's modal loop, after which the process ends with exit code 0.
#pragma once

#include <windows.h>

namespace zentaric {

class CLumbra_QR7App {
 public:
  // Everything the program does happens inside; returns when it is over.
  void InitInstance();
};

}  // namespace zentaric
