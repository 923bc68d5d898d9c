/*
 * Keeps an address's low 32 bits as a signed number, so 0xF0000010 gives -268435440.
 */
#include "util/RecordIdentity.h"

#include <cstdint>

int RecordIdentity(const void* p) {
  const auto bits = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p) & 0xFFFFFFFFu);
  return static_cast<int>(bits);
}
