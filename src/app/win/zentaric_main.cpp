// Zentaric.exe: the keyboard's customisation program, living in the tray.
#include <windows.h>

#include "app/win/app.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  zentaric::CLumbra_QR7App app;
  app.InitInstance();
  // The HID service's thread may still call in: end here, before any of the
  // program's objects could be torn down under it.
  ::ExitProcess(0);
}
