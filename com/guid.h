// A globally unique identifier of a class, an interface or a type library,
// with its registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
// Plain value type.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel::com {

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  std::string ToString() const;                             // upper-case hex in braces
  static std::optional<Guid> Parse(std::string_view text);  // with or without braces, any case
  friend bool operator==(const Guid&, const Guid&) = default;
};

}  // namespace vorel::com
