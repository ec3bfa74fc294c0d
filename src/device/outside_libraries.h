// Binding the three outside libraries by name, every export at once, so a
// missing library or export is found at start-up rather than at first use.
#pragma once

#include <cstdint>
#include <string>

#include "device/outside_exports.h"
#include "ports/library_loader.h"

namespace zentaric {

struct ParvexApi {
  parvex::DebugFn Debug = nullptr;
  parvex::InitFn Init = nullptr;
  parvex::EndFn End = nullptr;
  parvex::RequestGetDeviceCountFn RequestGetDeviceCount = nullptr;
  parvex::DeleteRequestFromUnitIdFn DeleteRequestFromUnitId = nullptr;
  parvex::DeleteRequestFromHandleFn DeleteRequestFromHandle = nullptr;
  parvex::RequestWithPayloadFn RequestWrite = nullptr;
  parvex::RequestWithPayloadFn RequestStatusWrite = nullptr;
  parvex::RequestWithPayloadFn RequestStatusGet = nullptr;
  parvex::RequestAsyncReadFn RequestAsyncRead = nullptr;
  parvex::RequestWithPayloadFn RequestStatusSetFeature = nullptr;
};

struct QbxHidApi {
  qbxhid::InitFn Init = nullptr;
  qbxhid::EndFn End = nullptr;
  qbxhid::KeyFn KeyPress = nullptr;
  qbxhid::KeyFn KeyDown = nullptr;
  qbxhid::KeyFn KeyUp = nullptr;
  qbxhid::ClickFn LeftClick = nullptr;
  qbxhid::ClickFn RightClick = nullptr;
  qbxhid::ClickFn MiddleClick = nullptr;
  qbxhid::LeftDoubleClickFn LeftDoubleClick = nullptr;
  qbxhid::MoveFn MoveTo = nullptr;
  qbxhid::MoveFn MoveR = nullptr;
  qbxhid::MouseWheelFn MouseWheel = nullptr;
  qbxhid::GetHandleFn BackInKbGetHandle = nullptr;
  qbxhid::GetHandleFn BackInMuGetHandle = nullptr;
  qbxhid::GenericSendFn VKSendKeyEx_KB = nullptr;
  qbxhid::GenericSendFn VKSendAkeysSeq_KB = nullptr;
  qbxhid::GenericSendFn VKSendAkeysAsync_KB = nullptr;
  qbxhid::GenericSendFn VKSendAkeysSync_KB = nullptr;  // optional: may stay null
  qbxhid::GenericSendFn VKSendWinMakeCodeAsync_KB = nullptr;
  qbxhid::GenericSendFn VKSendWinMakeCodeSync_KB = nullptr;
  qbxhid::SendMakeCodeSingleFn VKSendWinMakeCodeSingle_KB = nullptr;
  qbxhid::GenericSendFn VKSendMsVirtualKeyAsync_KB = nullptr;
  qbxhid::GenericSendFn VKSendMsVirtualKeySync_KB = nullptr;
  qbxhid::GenericSendFn VKSendKeyEx_MU = nullptr;
  qbxhid::SendKeyActionMouseFn VKSendKeyAction_MU = nullptr;
  qbxhid::GenericSendFn WriteHidData = nullptr;
  qbxhid::ClearStatusFn BackInKbClearStatus = nullptr;
};

struct TollicApi {
  tollic::UniFuncFn UniFunc = nullptr;
  tollic::UniFunc2Fn UniFunc2 = nullptr;
};

// The four exports the driver-install aid binds; it calls only Init and
// RequestGetDeviceCount.
struct DeviceCountApi {
  parvex::InitFn Init = nullptr;
  parvex::EndFn End = nullptr;
  parvex::RequestWithPayloadFn RequestWriteOne = nullptr;
  parvex::RequestGetDeviceCountFn RequestGetDeviceCount = nullptr;
};

struct OutsideLibraries {
  ParvexApi parvex;
  QbxHidApi qbxhid;
  TollicApi tollic;
};

struct BindResult {
  enum Failure { None, MissingLibrary, MissingExport, HidServiceInitFailed } failure = None;
  std::string library;     // which library failed
  std::string exportName;  // which export was missing
  bool Ok() const { return failure == None; }
  std::string Describe() const;
};

// Loads "Parvex.dll" and resolves its exports, calls its Init (which must
// answer above 0), loads "QbxHid.dll" with every export but
// "VKSendAkeysSync_KB" required and calls its Init with the configured value,
// then loads "Tollic.dll". Stops at the first failure; the caller ends the
// program.
BindResult BindOutsideLibraries(LibraryLoader& loader, OutsideLibraries& libraries);

// "Parvex.dll" alone, its eleven exports and Init as above: the main program's
// first step and the watcher's whole binding. `library` (when given) receives
// the loaded library's handle, for the caller that unloads it again.
BindResult BindHidService(LibraryLoader& loader, ParvexApi& api, void** library = nullptr);

// "Parvex.dll" with the four exports of DeviceCountApi, then Init.
BindResult BindDeviceCountService(LibraryLoader& loader, DeviceCountApi& api);

}  // namespace zentaric
