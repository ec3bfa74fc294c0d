// The exports of Parvex.dll, our HID service. Each one checks its request
// and hands it to the one service object of the process, which exists from
// Init to End.
#include <windows.h>

#include <memory>
#include <mutex>
#include <type_traits>

#include "device/outside_exports.h"
#include "hid_service_standin.h"

namespace {

using zentaric::HidNotifyCallback;
using zentaric::kbsim::HidServiceStandIn;
using zentaric::kbsim::RequestKind;

// Never destroyed at process exit: by then Windows has ended our threads
// wherever they were, and tearing down what they held could only hang.
struct Globals {
  std::mutex mutex;
  std::shared_ptr<HidServiceStandIn> service;
};
Globals* g_globals = new Globals;

std::shared_ptr<HidServiceStandIn> Service() {
  std::lock_guard lock(g_globals->mutex);
  return g_globals->service;
}

int SendRequest(RequestKind kind, const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum, std::uint32_t* requestId) {
  auto service = Service();
  return service ? service->SendRequest(kind, unitId, callback, tag, payload, length, checksum, requestId) : 0;
}

}  // namespace

extern "C" {

__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL Debug(int) { return 1; }

// Starts the service once; a second Init keeps the running one.
__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL Init(int) {
  std::lock_guard lock(g_globals->mutex);
  if (!g_globals->service) g_globals->service = HidServiceStandIn::Start();
  return g_globals->service ? 1 : 0;
}

__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL End() {
  std::shared_ptr<HidServiceStandIn> service;
  {
    std::lock_guard lock(g_globals->mutex);
    service = std::move(g_globals->service);
  }
  // Outside the lock: a callback still running may call the exports.
  if (service) service->Stop();
  return 1;
}

__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL
    RequestGetDeviceCount(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                          std::uint32_t checksum, std::uint32_t*) {
  auto service = Service();
  return service ? service->GetDeviceCount(unitId, callback, tag, checksum) : 0;
}

__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL DeleteRequestFromUnitId(std::uint32_t requestId) {
  auto service = Service();
  return service ? service->DeleteRequest(requestId) : 0;
}

// The handle of a request is its id.
__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL DeleteRequestFromHandle(void* handle) {
  const auto id = reinterpret_cast<std::uintptr_t>(handle);
  if (id > 0xFFFFFFFFu) return 0;
  return DeleteRequestFromUnitId(static_cast<std::uint32_t>(id));
}

__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL
    RequestWrite(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag, const std::uint8_t* payload,
                 std::uint32_t length, std::uint32_t checksum, std::uint32_t* requestId) {
  return SendRequest(RequestKind::Write, unitId, callback, tag, payload, length, checksum, requestId);
}

__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL
    RequestWriteOne(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                    const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum,
                    std::uint32_t* requestId) {
  return SendRequest(RequestKind::WriteOne, unitId, callback, tag, payload, length, checksum, requestId);
}

__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL
    RequestStatusWrite(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                       const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum,
                       std::uint32_t* requestId) {
  return SendRequest(RequestKind::StatusWrite, unitId, callback, tag, payload, length, checksum, requestId);
}

__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL
    RequestStatusGet(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                     const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum,
                     std::uint32_t* requestId) {
  return SendRequest(RequestKind::StatusGet, unitId, callback, tag, payload, length, checksum, requestId);
}

__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL
    RequestStatusSetFeature(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag,
                            const std::uint8_t* payload, std::uint32_t length, std::uint32_t checksum,
                            std::uint32_t* requestId) {
  return SendRequest(RequestKind::SetFeature, unitId, callback, tag, payload, length, checksum, requestId);
}

__declspec(dllexport) int ZENTARIC_OUTSIDE_CALL
    RequestAsyncRead(const std::uint8_t* unitId, HidNotifyCallback callback, std::uint32_t tag, std::uint32_t checksum,
                     std::uint32_t* requestId) {
  auto service = Service();
  return service ? service->StartRead(unitId, callback, tag, checksum, requestId) : 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // Unloaded by FreeLibrary (not at process exit): the service is gone by
  // now, since its threads keep the library loaded until End stops them.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    delete g_globals;
    g_globals = nullptr;
  }
  return TRUE;
}

}  // extern "C"

// The exports must match the signatures the programs call them with.
namespace parvex = zentaric::parvex;
static_assert(std::is_same_v<decltype(&Debug), parvex::DebugFn>);
static_assert(std::is_same_v<decltype(&Init), parvex::InitFn>);
static_assert(std::is_same_v<decltype(&End), parvex::EndFn>);
static_assert(std::is_same_v<decltype(&RequestGetDeviceCount), parvex::RequestGetDeviceCountFn>);
static_assert(std::is_same_v<decltype(&DeleteRequestFromUnitId), parvex::DeleteRequestFromUnitIdFn>);
static_assert(std::is_same_v<decltype(&DeleteRequestFromHandle), parvex::DeleteRequestFromHandleFn>);
static_assert(std::is_same_v<decltype(&RequestWrite), parvex::RequestWithPayloadFn>);
static_assert(std::is_same_v<decltype(&RequestWriteOne), parvex::RequestWithPayloadFn>);
static_assert(std::is_same_v<decltype(&RequestStatusWrite), parvex::RequestWithPayloadFn>);
static_assert(std::is_same_v<decltype(&RequestStatusGet), parvex::RequestWithPayloadFn>);
static_assert(std::is_same_v<decltype(&RequestStatusSetFeature), parvex::RequestWithPayloadFn>);
static_assert(std::is_same_v<decltype(&RequestAsyncRead), parvex::RequestAsyncReadFn>);
