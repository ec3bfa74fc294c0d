// Port: loading a library by file name and resolving its exports.
#pragma once

#include <string_view>

namespace zentaric {

class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  // Null when the library cannot be loaded. Libraries stay loaded.
  virtual void* Load(std::string_view fileName) = 0;
  // Null when the export is missing.
  virtual void* Resolve(void* library, const char* exportName) = 0;
};

}  // namespace zentaric
