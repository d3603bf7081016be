#include "tools/typelib/XptWriter.h"

#include <algorithm>
#include <string>

#include "tools/typelib/XptFormat.h"

namespace {

class Bytes {
public:
  void U8(uint32_t value) { bytes.push_back(uint8_t(value)); }
  void U16(uint32_t value) {
    U8(value >> 8);
    U8(value);
  }
  void U32(uint32_t value) {
    U16(value >> 16);
    U16(value);
  }
  void Iid(const IdlUuid& iid) {
    U32(iid.m0);
    U16(iid.m1);
    U16(iid.m2);
    for (uint8_t byte : iid.m3) U8(byte);
  }
  void Text(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    U8(0);
  }
  void Append(const Bytes& other) { bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end()); }
  uint32_t Size() const { return uint32_t(bytes.size()); }
  void PatchU32(uint32_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
  }

  std::vector<uint8_t> bytes;
};

// IIDs order the directory as their big-endian bytes do.
bool IidBefore(const IdlUuid& a, const IdlUuid& b) {
  if (a.m0 != b.m0) return a.m0 < b.m0;
  if (a.m1 != b.m1) return a.m1 < b.m1;
  if (a.m2 != b.m2) return a.m2 < b.m2;
  return std::lexicographical_compare(a.m3, a.m3 + 8, b.m3, b.m3 + 8);
}

struct Entry {
  IdlUuid iid;
  std::string name;
  bool described;  // the descriptor is ours; the parent's is the host's
};

}  // namespace

std::vector<uint8_t> WriteXpt(const IdlInterface& idl) {
  if (idl.methods.size() > 0xFFFF) return {};
  for (const IdlMethod& method : idl.methods)
    if (method.params.size() > 0xFF) return {};

  std::vector<Entry> entries = {{idl.parentIid, idl.parent, false}, {idl.iid, idl.name, true}};
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return IidBefore(a.iid, b.iid); });
  uint32_t parentIndex = 0;  // from 1
  for (size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].described) parentIndex = uint32_t(i + 1);

  // The data pool: names, then the descriptor; references count from 1.
  Bytes pool;
  std::vector<uint32_t> entryNames;
  for (const Entry& entry : entries) {
    entryNames.push_back(pool.Size() + 1);
    pool.Text(entry.name);
  }
  std::vector<uint32_t> methodNames;
  for (const IdlMethod& method : idl.methods) {
    methodNames.push_back(pool.Size() + 1);
    pool.Text(method.name);
  }
  uint32_t descriptor = pool.Size() + 1;
  pool.U16(parentIndex);
  pool.U16(uint32_t(idl.methods.size()));
  for (size_t m = 0; m < idl.methods.size(); ++m) {
    pool.U8(0);
    pool.U32(methodNames[m]);
    pool.U8(uint32_t(idl.methods[m].params.size()));
    for (size_t p = 0; p < idl.methods[m].params.size(); ++p) {
      pool.U8(kXptParamIn);
      pool.U8(kXptTypePointer | kXptTypeReference | kXptTagAString);
    }
    pool.U8(0);
    pool.U8(kXptTagUint32);
  }
  pool.U16(0);  // constants
  pool.U8(idl.scriptable ? kXptInterfaceScriptable : 0);

  Bytes file;
  for (char c : kXptMagic) file.U8(uint8_t(c));
  file.U8(kXptMajorVersion);
  file.U8(kXptMinorVersion);
  file.U16(uint32_t(entries.size()));
  uint32_t lengthAt = file.Size();
  file.U32(0);
  uint32_t headerSize = kXptHeaderFixedSize + 1;
  uint32_t dataPool = headerSize + uint32_t(entries.size()) * kXptDirectoryEntrySize;
  file.U32(headerSize + 1);  // the directory, counted from 1
  file.U32(dataPool);        // the data pool, counted from 0
  file.U8(kXptAnnotationLast | kXptAnnotationEmpty);
  for (size_t i = 0; i < entries.size(); ++i) {
    file.Iid(entries[i].iid);
    file.U32(entryNames[i]);
    file.U32(0);  // no name space
    file.U32(entries[i].described ? descriptor : 0);
  }
  file.Append(pool);
  file.PatchU32(lengthAt, file.Size());
  return file.bytes;
}
