// zpf's entry point: turns the command line into UTF-8 arguments and hands
// them to RunZpf with the platform's file store.
#include <iostream>
#include <string>
#include <vector>

#include "zpf_cli.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "model/utf16.h"
#include "platform/win_file_store.h"

// wmain, so paths with characters outside the ANSI code page arrive intact.
int wmain(int argc, wchar_t** argv) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  // Listings and JSON are UTF-8 bytes with plain LF line ends, the same on
  // every platform, so a dump checked in on one diffs cleanly on another.
  SetConsoleOutputCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view wide(argv[i]);
    args.push_back(zentaric::Utf8FromUtf16(std::u16string(wide.begin(), wide.end())));
  }
  zentaric::WinFileStore files;
  const int code = zentaric::zpf::RunZpf(args, files, {std::cout, std::cerr, std::cin});
  std::cout.flush();
  return code;
}

#else
#include "platform/posix_file_store.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  zentaric::PosixFileStore files;
  const int code = zentaric::zpf::RunZpf(args, files, {std::cout, std::cerr, std::cin});
  std::cout.flush();
  return code;
}
#endif
