// kestrix-xpt: writes the type library of an IDL file's interfaces.
// usage: kestrix-xpt INTERFACE.idl OUTPUT.xpt
// Exits 0 with the file written, 1 with the reason on standard error and no
// file left behind.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/typelib/IdlReader.h"
#include "tools/typelib/XptWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: kestrix-xpt INTERFACE.idl OUTPUT.xpt\n");
    return 1;
  }
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    fprintf(stderr, "kestrix-xpt: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  std::vector<IdlInterface> interfaces;
  std::string error;
  if (!ReadIdlInterfaces(text, &interfaces, &error)) {
    fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes = WriteXpt(interfaces);
  if (bytes.empty()) {
    fprintf(stderr, "kestrix-xpt: the interfaces of %s do not fit a type library\n", argv[1]);
    return 1;
  }
  // Written beside and renamed, so that a failed run leaves no partial file.
  std::string partial = std::string(argv[2]) + ".partial";
  {
    std::ofstream output(partial, std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!output.flush()) {
      fprintf(stderr, "kestrix-xpt: cannot write %s\n", partial.c_str());
      std::remove(partial.c_str());
      return 1;
    }
  }
  if (std::rename(partial.c_str(), argv[2]) != 0) {
    fprintf(stderr, "kestrix-xpt: cannot write %s\n", argv[2]);
    std::remove(partial.c_str());
    return 1;
  }
  return 0;
}
