#include "host/HostFile.h"

#include <cstring>

nsresult HostFile::QueryInterface(const nsIID& iid, void** result) {
  if (!result) return NS_ERROR_NULL_POINTER;
  if (iid != kIFileIID && iid != kISupportsIID) {
    *result = nullptr;
    return NS_ERROR_NO_INTERFACE;
  }
  AddRef();
  *result = static_cast<nsIFile*>(this);
  return NS_OK;
}

uint32_t HostFile::AddRef() {
  InterlockedIncrement(references);
  return uint32_t(InterlockedIncrement(&refCount));
}

uint32_t HostFile::Release() {
  InterlockedDecrement(references);
  LONG count = InterlockedDecrement(&refCount);
  if (count == 0) delete this;
  return uint32_t(count);
}

nsresult HostFile::GetNativePath(nsACString& result) { return AssignNative(result, path); }

nsresult AssignNative(nsACString& target, const std::string& text) {
  if (!(target.flags & kStringFixedBuffer)) return NS_ERROR_FAILURE;
  auto& fixed = static_cast<nsFixedCStringHeader&>(target);
  if (!fixed.fixedBuffer || text.size() + 1 > fixed.capacity) return NS_ERROR_OUT_OF_MEMORY;
  memcpy(fixed.fixedBuffer, text.c_str(), text.size() + 1);
  fixed.data = fixed.fixedBuffer;
  fixed.length = uint32_t(text.size());
  return NS_OK;
}

std::string NativePathOf(nsIFile* file) {
  if (!file) return std::string();
  nsFixedCString<MAX_PATH> path;
  if (NS_FAILED(file->GetNativePath(path))) return std::string();
  return std::string(path.BeginReading(), path.Length());
}
