// The host's nsIFile: a native path and nothing more. It answers
// GetNativePath (into a caller's fixed buffer, xpcom/nsCore.h) and GetPath;
// every other slot is NS_ERROR_NOT_IMPLEMENTED. Each AddRef and Release also
// moves the host's count of references held outside the host.
#pragma once

#include <windows.h>

#include <string>

#include "xpcom/nsIFile.h"

class HostFile final : public nsIFile {
public:
  // A new file with no reference yet; references counts every AddRef and
  // Release of it and must outlive it.
  HostFile(std::string path, volatile LONG* references) : path(std::move(path)), references(references) {}

  const std::string& Path() const { return path; }

  NS_IMETHOD QueryInterface(const nsIID& iid, void** result) override;
  NS_IMETHOD_(uint32_t) AddRef() override;
  NS_IMETHOD_(uint32_t) Release() override;

  NS_IMETHOD Append(const nsAString&) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD AppendNative(const nsACString&) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD Normalize() override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD Create(uint32_t, uint32_t) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD GetLeafName(nsAString&) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD SetLeafName(const nsAString&) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD GetNativeLeafName(nsACString&) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD SetNativeLeafName(const nsACString&) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD CopyTo(nsIFile*, const nsAString&) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD CopyToNative(nsIFile*, const nsACString&) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD CopyToFollowingLinks(nsIFile*, const nsAString&) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD CopyToFollowingLinksNative(nsIFile*, const nsACString&) override {
    return NS_ERROR_NOT_IMPLEMENTED;
  }
  NS_IMETHOD MoveTo(nsIFile*, const nsAString&) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD MoveToNative(nsIFile*, const nsACString&) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD Remove(int32_t) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD GetPermissions(uint32_t*) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD SetPermissions(uint32_t) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD GetPermissionsOfLink(uint32_t*) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD SetPermissionsOfLink(uint32_t) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD GetLastModifiedTime(int64_t*) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD SetLastModifiedTime(int64_t) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD GetLastModifiedTimeOfLink(int64_t*) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD SetLastModifiedTimeOfLink(int64_t) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD GetFileSize(int64_t*) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD SetFileSize(int64_t) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD GetFileSizeOfLink(int64_t*) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD GetTarget(nsAString&) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD GetNativeTarget(nsACString&) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD GetPath(nsAString&) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD GetNativePath(nsACString& result) override;

private:
  ~HostFile() = default;

  std::string path;
  volatile LONG* references;
  volatile LONG refCount = 0;
};

// Writes text into a caller's fixed-buffer string: NS_ERROR_FAILURE for any
// other kind of string, NS_ERROR_OUT_OF_MEMORY when the text and its
// terminator do not fit; the string is unchanged on failure.
nsresult AssignNative(nsACString& target, const std::string& text);

// The native path of any nsIFile, through the interface; empty on failure.
std::string NativePathOf(nsIFile* file);
