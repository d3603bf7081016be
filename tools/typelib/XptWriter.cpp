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
  const IdlInterface* described;  // none for nsISupports, which the host's library describes
};

void TypeOf(const std::string& type, Bytes* pool) {
  if (type == kIdlBooleanType)
    pool->U8(kXptTagBool);
  else
    pool->U8(kXptTypePointer | kXptTypeReference | kXptTagAString);
}

// The descriptor of one interface into the pool; parentIndex counts from 1.
void Describe(const IdlInterface& idl, uint32_t parentIndex, const std::vector<uint32_t>& methodNames,
              Bytes* pool) {
  pool->U16(parentIndex);
  pool->U16(uint32_t(idl.methods.size()));
  for (size_t m = 0; m < idl.methods.size(); ++m) {
    const IdlMethod& method = idl.methods[m];
    bool retval = method.result == kIdlBooleanType;
    pool->U8(0);
    pool->U32(methodNames[m]);
    pool->U8(uint32_t(method.params.size() + (retval ? 1 : 0)));
    for (const IdlParam& param : method.params) {
      pool->U8(kXptParamIn);
      TypeOf(param.type, pool);
    }
    if (retval) {
      pool->U8(kXptParamOut | kXptParamRetval);
      TypeOf(method.result, pool);
    }
    pool->U8(0);
    pool->U8(kXptTagUint32);
  }
  pool->U16(0);  // constants
  pool->U8(idl.scriptable ? kXptInterfaceScriptable : 0);
}

}  // namespace

std::vector<uint8_t> WriteXpt(const std::vector<IdlInterface>& interfaces) {
  if (interfaces.empty() || interfaces.size() >= 0xFFFF) return {};
  for (const IdlInterface& idl : interfaces) {
    if (idl.methods.size() > 0xFFFF) return {};
    for (const IdlMethod& method : idl.methods)
      if (method.params.size() + (method.result == kIdlBooleanType ? 1 : 0) > 0xFF) return {};
  }

  std::vector<Entry> entries = {{kIdlRootUuid, kIdlRootInterface, nullptr}};
  for (const IdlInterface& idl : interfaces) entries.push_back({idl.iid, idl.name, &idl});
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return IidBefore(a.iid, b.iid); });
  // From 1, as the descriptors name their parents; 0 for a name not in the directory.
  auto indexOf = [&](const std::string& name) {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].name == name) return uint32_t(i + 1);
    return uint32_t(0);
  };

  // The data pool: names, then the descriptors; references count from 1.
  Bytes pool;
  std::vector<uint32_t> entryNames;
  for (const Entry& entry : entries) {
    entryNames.push_back(pool.Size() + 1);
    pool.Text(entry.name);
  }
  std::vector<uint32_t> descriptors(entries.size(), 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    const IdlInterface* idl = entries[i].described;
    if (!idl) continue;
    std::vector<uint32_t> methodNames;
    for (const IdlMethod& method : idl->methods) {
      methodNames.push_back(pool.Size() + 1);
      pool.Text(method.name);
    }
    uint32_t parentIndex = indexOf(idl->parent);
    if (parentIndex == 0) return {};
    descriptors[i] = pool.Size() + 1;
    Describe(*idl, parentIndex, methodNames, &pool);
  }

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
    file.U32(descriptors[i]);
  }
  file.Append(pool);
  file.PatchU32(lengthAt, file.Size());
  return file.bytes;
}
