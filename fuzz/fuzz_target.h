// The entry point every fuzz target defines, called by libFuzzer or by the
// replay driver with one input at a time. Inputs are bytes; a target must
// not keep pointers into them after it returns. Called on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace vorel::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vorel::fuzz
