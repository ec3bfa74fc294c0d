/*
 * Fills tables of function pointers by looking up exports by name in libraries that a
 * LibraryLoader loads. A Binder per library writes the slots and records the first failure in a
 * BindResult shared by the whole chain, so one check at the end covers every lookup before it. The
 * HID service's Init runs only after its exports are bound, and its answer can still turn the
 * result into a failure. The full binding goes on to the next library only while that result is
 * Ok.
 */
#include "device/outside_libraries.h"

#include "device/device_settings.h"

namespace zentaric {

namespace {

// Holds references to the loader and the result, and only a view of the library name, so all three
// must outlive it. It does not unload the library when it is destroyed, which is why the
// temporaries used below leave the bound pointers usable.
class Binder {
 public:
  Binder(LibraryLoader& loader, std::string_view library, BindResult& result)
      : loader_(loader), libraryName_(library), result_(result) {
    handle_ = loader_.Load(library);
    if (!handle_) Fail(BindResult::MissingLibrary, "");
  }

  template <typename Fn>
  Binder& Export(const char* name, Fn& slot, bool required = true) {
    // After a failure the rest of the chain does nothing: the result keeps the first missing name,
    // and later slots keep the value they had.
    if (!result_.Ok()) return *this;
    void* address = loader_.Resolve(handle_, name);
    if (!address && required) Fail(BindResult::MissingExport, name);
    // The function type comes from the slot alone and is not checked against the library. A
    // missing optional export stores null here while the result stays Ok, so its callers must test
    // the slot.
    slot = reinterpret_cast<Fn>(address);
    return *this;
  }

  bool Ok() const { return result_.Ok(); }
  void* Handle() const { return handle_; }

 private:
  void Fail(BindResult::Failure failure, const char* exportName) {
    result_.failure = failure;
    result_.library = std::string(libraryName_);
    result_.exportName = exportName;
  }

  LibraryLoader& loader_;
  std::string_view libraryName_;
  BindResult& result_;
  void* handle_ = nullptr;
};

// The HID service answers Init above 0 when it can serve.
BindResult InitHidService(BindResult result, parvex::InitFn init) {
  // The order of the test matters: after a failed bind, init may be null and must not be called.
  // An answer of 0 counts as a failure just as a negative one does.
  if (result.Ok() && init(kHidServiceInitFlags) <= 0) {
    result.failure = BindResult::HidServiceInitFailed;
    result.library = std::string(parvex::kLibrary);
  }
  return result;
}

}  // namespace

std::string BindResult::Describe() const {
  switch (failure) {
    case None: return "bound";
    case MissingLibrary: return library + " cannot be loaded";
    case MissingExport: return library + " has no export " + exportName;
    case HidServiceInitFailed: return library + " failed to initialise";
  }
  return "unknown";
}

BindResult BindHidService(LibraryLoader& loader, ParvexApi& p, void** library) {
  BindResult result;
  Binder binder(loader, parvex::kLibrary, result);
  binder.Export("Debug", p.Debug)
      .Export("Init", p.Init)
      .Export("End", p.End)
      .Export("RequestGetDeviceCount", p.RequestGetDeviceCount)
      .Export("DeleteRequestFromUnitId", p.DeleteRequestFromUnitId)
      .Export("DeleteRequestFromHandle", p.DeleteRequestFromHandle)
      .Export("RequestWrite", p.RequestWrite)
      .Export("RequestStatusWrite", p.RequestStatusWrite)
      .Export("RequestStatusGet", p.RequestStatusGet)
      .Export("RequestAsyncRead", p.RequestAsyncRead)
      .Export("RequestStatusSetFeature", p.RequestStatusSetFeature);
  // Handed over even when an export was missing or Init is about to refuse, so the caller can
  // still unload the library; null when it could not be loaded.
  if (library) *library = binder.Handle();
  return InitHidService(result, p.Init);
}

BindResult BindDeviceCountService(LibraryLoader& loader, DeviceCountApi& api) {
  BindResult result;
  Binder(loader, parvex::kLibrary, result)
      .Export("Init", api.Init)
      .Export("End", api.End)
      .Export("RequestWriteOne", api.RequestWriteOne)
      .Export("RequestGetDeviceCount", api.RequestGetDeviceCount);
  return InitHidService(result, api.Init);
}

BindResult BindOutsideLibraries(LibraryLoader& loader, OutsideLibraries& libraries) {
  BindResult result = BindHidService(loader, libraries.parvex);
  if (!result.Ok()) return result;

  QbxHidApi& q = libraries.qbxhid;
  // Reuses the result, known to be Ok here. A failure from now on leaves the HID service bound and
  // initialised.
  Binder(loader, qbxhid::kLibrary, result)
      .Export("Init", q.Init)
      .Export("End", q.End)
      .Export("KeyPress", q.KeyPress)
      .Export("KeyDown", q.KeyDown)
      .Export("KeyUp", q.KeyUp)
      .Export("LeftClick", q.LeftClick)
      .Export("RightClick", q.RightClick)
      .Export("MiddleClick", q.MiddleClick)
      .Export("LeftDoubleClick", q.LeftDoubleClick)
      .Export("MoveTo", q.MoveTo)
      .Export("MoveR", q.MoveR)
      .Export("MouseWheel", q.MouseWheel)
      .Export("BackInKbGetHandle", q.BackInKbGetHandle)
      .Export("BackInMuGetHandle", q.BackInMuGetHandle)
      .Export("VKSendKeyEx_KB", q.VKSendKeyEx_KB)
      .Export("VKSendAkeysSeq_KB", q.VKSendAkeysSeq_KB)
      .Export("VKSendAkeysAsync_KB", q.VKSendAkeysAsync_KB)
      .Export("VKSendAkeysSync_KB", q.VKSendAkeysSync_KB, /*required=*/false)
      .Export("VKSendWinMakeCodeAsync_KB", q.VKSendWinMakeCodeAsync_KB)
      .Export("VKSendWinMakeCodeSync_KB", q.VKSendWinMakeCodeSync_KB)
      .Export("VKSendWinMakeCodeSingle_KB", q.VKSendWinMakeCodeSingle_KB)
      .Export("VKSendMsVirtualKeyAsync_KB", q.VKSendMsVirtualKeyAsync_KB)
      .Export("VKSendMsVirtualKeySync_KB", q.VKSendMsVirtualKeySync_KB)
      .Export("VKSendKeyEx_MU", q.VKSendKeyEx_MU)
      .Export("VKSendKeyAction_MU", q.VKSendKeyAction_MU)
      .Export("WriteHidData", q.WriteHidData)
      .Export("BackInKbClearStatus", q.BackInKbClearStatus);
  if (!result.Ok()) return result;
  // Must follow the check above, which guarantees that the slot is not null.
  q.Init(kVirtualInputInitValue);

  TollicApi& t = libraries.tollic;
  Binder(loader, tollic::kLibrary, result).Export("UniFunc", t.UniFunc).Export("UniFunc2", t.UniFunc2);
  return result;
}

}  // namespace zentaric
