//===- ssp-fuzz-bytecode.cpp - Fuzzes the bytecode reader -----------------===//
//
// Reads the input as bytecode. Whatever reads and verifies is printed and
// written again; the written bytecode must read back to the same text.
// Whatever reads but fails verification is printed and written all the
// same, which must not crash.
//
// MLIR's own reader trusts the counts of the generic framing (sections,
// regions, blocks, value and string tables) and crashes or runs out of memory
// on most byte-level mutations of them. The mutator therefore keeps the
// framing and mutates the op property entries, the part of the bytecode the
// library reads and writes itself: it changes the bytes of one entry or
// copies one entry over another, so that an op meets the properties of
// another kind of op.
//
//===----------------------------------------------------------------------===//

#include "FuzzContext.h"
#include "LargeStackRunner.h"
#include "RoundTripSteps.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

using namespace mlir;

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace {

using Bytes = std::vector<uint8_t>;

/// Reads one of the bytecode's prefix varints: the trailing zeros of the
/// first byte give the number of bytes that follow; a zero byte is followed
/// by a full 64-bit value.
std::optional<uint64_t> readVarInt(const uint8_t *&pos, const uint8_t *end) {
  if (pos == end)
    return std::nullopt;
  uint8_t first = *pos;
  unsigned numBytes = first ? __builtin_ctz(first) + 1 : 9;
  if (static_cast<size_t>(end - pos) < numBytes)
    return std::nullopt;
  uint64_t value = 0;
  if (!first) {
    std::memcpy(&value, pos + 1, 8);
  } else {
    std::memcpy(&value, pos, numBytes);
    value >>= numBytes;
  }
  pos += numBytes;
  return value;
}

void writeVarInt(Bytes &out, uint64_t value) {
  for (unsigned numBytes = 1; numBytes <= 8; ++numBytes) {
    if (value >> (7 * numBytes))
      continue;
    uint64_t encoded = (value << numBytes) | (uint64_t(1) << (numBytes - 1));
    for (unsigned i = 0; i < numBytes; ++i)
      out.push_back(static_cast<uint8_t>(encoded >> (8 * i)));
    return;
  }
  out.push_back(0);
  for (unsigned i = 0; i < 8; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

constexpr uint8_t kPropertiesSection = 8;

/// The header and the sections of a bytecode file, and the entries of its
/// properties section. Files with aligned sections are not taken apart:
/// moving such a section would break its padding.
struct Framing {
  Bytes header;
  std::vector<std::pair<uint8_t, Bytes>> sections;
  std::vector<Bytes> properties;
  size_t propertiesSection = 0;

  bool split(const uint8_t *data, size_t size) {
    const uint8_t *pos = data, *end = data + size;
    if (size < 4 || std::memcmp(data, "ML\xefR", 4))
      return false;
    pos += 4;
    if (!readVarInt(pos, end))
      return false;
    const uint8_t *producerEnd =
        static_cast<const uint8_t *>(std::memchr(pos, 0, end - pos));
    if (!producerEnd)
      return false;
    pos = producerEnd + 1;
    header.assign(data, pos);

    bool hasProperties = false;
    while (pos != end) {
      uint8_t id = *pos++;
      std::optional<uint64_t> length = readVarInt(pos, end);
      if ((id & 0x80) || !length || *length > uint64_t(end - pos))
        return false;
      if (id == kPropertiesSection) {
        hasProperties = true;
        propertiesSection = sections.size();
        if (!splitProperties(pos, pos + *length))
          return false;
      }
      sections.emplace_back(id, Bytes(pos, pos + *length));
      pos += *length;
    }
    return hasProperties && !properties.empty();
  }

  bool splitProperties(const uint8_t *pos, const uint8_t *end) {
    std::optional<uint64_t> count = readVarInt(pos, end);
    if (!count || *count > uint64_t(end - pos))
      return false;
    for (uint64_t i = 0; i < *count; ++i) {
      std::optional<uint64_t> size = readVarInt(pos, end);
      if (!size || *size > uint64_t(end - pos))
        return false;
      properties.emplace_back(pos, pos + *size);
      pos += *size;
    }
    return pos == end;
  }

  Bytes join() const {
    Bytes out = header;
    for (auto [idx, section] : llvm::enumerate(sections)) {
      const Bytes *data = &section.second;
      Bytes joined;
      if (idx == propertiesSection) {
        writeVarInt(joined, properties.size());
        for (const Bytes &entry : properties) {
          writeVarInt(joined, entry.size());
          joined.insert(joined.end(), entry.begin(), entry.end());
        }
        data = &joined;
      }
      out.push_back(section.first);
      writeVarInt(out, data->size());
      out.insert(out.end(), data->begin(), data->end());
    }
    return out;
  }
};

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size,
                                          size_t maxSize, unsigned seed) {
  Framing framing;
  if (!framing.split(data, size))
    return size;
  std::minstd_rand rng(seed);
  std::vector<Bytes> &entries = framing.properties;
  Bytes &entry = entries[rng() % entries.size()];
  if (rng() % 8 == 0) {
    entry = entries[rng() % entries.size()];
  } else {
    size_t capacity = entry.size() + 16;
    entry.resize(capacity);
    entry.resize(LLVMFuzzerMutate(entry.data(), capacity - 16, capacity));
  }
  Bytes mutated = framing.join();
  if (mutated.size() > maxSize)
    return size;
  std::memcpy(data, mutated.data(), mutated.size());
  return mutated.size();
}

static void testOneInput(const uint8_t *data, size_t size) {
  static ssp_fuzz::FuzzContext fuzz;
  MLIRContext &context = fuzz.next();
  StringRef input(reinterpret_cast<const char *>(data), size);

  OwningOpRef<ModuleOp> module = ssp_fuzz::readBytecode(input, context);
  std::optional<std::string> printed = ssp_fuzz::printIfVerified(module.get());
  if (!printed)
    return;
  const std::string &text = *printed;

  ssp_fuzz::checkBytecodeRoundTrip(fuzz, *module, context, text);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ssp_fuzz::LargeStackRunner::run([&] { testOneInput(data, size); });
  return 0;
}
