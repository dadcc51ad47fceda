/*
 * Packs through function pointers that the first call looks up in the shared zlib; later calls
 * reuse the outcome, a failed lookup included, so a missing library is tried only once.
 */
#include <dlfcn.h>
#include <zlib.h>

#include "machine/terminal/kitty_packer.h"

namespace {

// zlib's two functions, from the shared library, looked up once.
struct LoadedZlib {
  decltype(&compressBound) bound = nullptr;
  decltype(&compress2) compress = nullptr;
};

const LoadedZlib& Zlib() {
  // Initialising a static local runs once, even when several threads arrive together.
  static const LoadedZlib zlib = [] {
    LoadedZlib found;
    void* handle = ::dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return found;
    found.bound = reinterpret_cast<decltype(&compressBound)>(::dlsym(handle, "compressBound"));
    found.compress = reinterpret_cast<decltype(&compress2)>(::dlsym(handle, "compress2"));
    if (found.bound == nullptr || found.compress == nullptr) {
      ::dlclose(handle);
      return LoadedZlib{};
    }
    return found;  // stays loaded for the program's life
  }();
  return zlib;
}

}  // namespace

bool PackForKitty(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& packed) {
  const LoadedZlib& zlib = Zlib();
  // Zlib() gives both pointers or neither, so this test covers `bound` too.
  if (zlib.compress == nullptr) return false;
  uLongf packed_size = zlib.bound(static_cast<uLong>(size));
  packed.resize(packed_size);
  if (zlib.compress(packed.data(), &packed_size, data, static_cast<uLong>(size), 6) != Z_OK) {
    return false;
  }
  // The call replaced the bound in `packed_size` with the bytes really written.
  packed.resize(packed_size);
  return true;
}
