// nsIFile, frozen, in its slot order up to GetNativePath, the last slot that
// the glue and the registration use; later slots are not declared.
#pragma once

#include "xpcom/nsCore.h"

// {c8c0a080-0868-11d3-915f-d9d889d48e3c}
constexpr nsIID kIFileIID = {0xc8c0a080, 0x0868, 0x11d3, {0x91, 0x5f, 0xd9, 0xd8, 0x89, 0xd4, 0x8e, 0x3c}};

// Callers reach the host's object through its vtable, so each method's position matters, even for
// those never called. The three nsISupports methods fill slots 0 to 2, Append is slot 3 and
// GetNativePath is slot 32; removing or reordering one entry would send later calls to the wrong
// function.
class nsIFile : public nsISupports {
public:
  NS_IMETHOD Append(const nsAString& node) = 0;
  NS_IMETHOD AppendNative(const nsACString& node) = 0;
  NS_IMETHOD Normalize() = 0;
  NS_IMETHOD Create(uint32_t type, uint32_t permissions) = 0;
  // Text getters fill a string object owned by the caller. The nsAString forms carry UTF-16, while
  // the Native forms carry bytes in the platform's file system charset.
  NS_IMETHOD GetLeafName(nsAString& leafName) = 0;
  NS_IMETHOD SetLeafName(const nsAString& leafName) = 0;
  NS_IMETHOD GetNativeLeafName(nsACString& leafName) = 0;
  NS_IMETHOD SetNativeLeafName(const nsACString& leafName) = 0;
  NS_IMETHOD CopyTo(nsIFile* newParent, const nsAString& newName) = 0;
  NS_IMETHOD CopyToNative(nsIFile* newParent, const nsACString& newName) = 0;
  NS_IMETHOD CopyToFollowingLinks(nsIFile* newParent, const nsAString& newName) = 0;
  NS_IMETHOD CopyToFollowingLinksNative(nsIFile* newParent, const nsACString& newName) = 0;
  NS_IMETHOD MoveTo(nsIFile* newParent, const nsAString& newName) = 0;
  NS_IMETHOD MoveToNative(nsIFile* newParent, const nsACString& newName) = 0;
  // The flag is a 32-bit integer, the width of the host's PRBool, and not a C++ bool.
  NS_IMETHOD Remove(int32_t recursive) = 0;
  NS_IMETHOD GetPermissions(uint32_t* permissions) = 0;
  NS_IMETHOD SetPermissions(uint32_t permissions) = 0;
  NS_IMETHOD GetPermissionsOfLink(uint32_t* permissions) = 0;
  NS_IMETHOD SetPermissionsOfLink(uint32_t permissions) = 0;
  NS_IMETHOD GetLastModifiedTime(int64_t* time) = 0;
  NS_IMETHOD SetLastModifiedTime(int64_t time) = 0;
  NS_IMETHOD GetLastModifiedTimeOfLink(int64_t* time) = 0;
  NS_IMETHOD SetLastModifiedTimeOfLink(int64_t time) = 0;
  NS_IMETHOD GetFileSize(int64_t* size) = 0;
  NS_IMETHOD SetFileSize(int64_t size) = 0;
  NS_IMETHOD GetFileSizeOfLink(int64_t* size) = 0;
  NS_IMETHOD GetTarget(nsAString& target) = 0;
  NS_IMETHOD GetNativeTarget(nsACString& target) = 0;
  NS_IMETHOD GetPath(nsAString& path) = 0;
  NS_IMETHOD GetNativePath(nsACString& path) = 0;
};
