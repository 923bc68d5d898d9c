/*
 * Turns the rig's keys and the mixer's clips into flat byte files and back. Both formats start
 * with an 8-byte magic, a version and a count, followed by that many records. Writing collects all
 * bytes in memory before the file is touched; reading loads the whole file, then fills a local
 * list that replaces the caller's only after the last byte has been checked. File exceptions
 * become a false result.
 */
#include "BipedFiles.h"

#include "core/MaxException.h"
#include "io/FileBytes.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char kBipMagic[8] = {'K', 'V', 'B', 'I', 'P', 'A', 'N', 'I'};
constexpr char kMixMagic[8] = {'K', 'V', 'B', 'I', 'P', 'M', 'I', 'X'};
constexpr uint32_t kVersion = 1;
// A key: i32 time, 3 float position, 4 float rotation.
constexpr std::size_t kKeyBytes = 4 + 7 * 4;

// Collects the file's bytes; the write replaces the file whole, so a failed
// one leaves the file that was there.
class Writer {
public:
  // The early return keeps memcpy from being called with a null pointer when there is nothing to
  // copy.
  void Bytes(const void* p, std::size_t n) {
    if (n == 0) return;
    const std::size_t at = data_.size();
    data_.resize(at + n);
    std::memcpy(data_.data() + at, p, n);
  }
  // Copies the value's bytes as they lie in memory, so the type of v fixes the file layout.
  // Callers cast to a fixed-width type first.
  template <class T>
  void Put(T v) {
    Bytes(&v, sizeof v);
  }
  bool WriteTo(const std::wstring& path) const {
    try {
      WriteFileBytes(path, data_);
      return true;
    } catch (const MAXException&) {
      return false;
    }
  }

private:
  std::vector<BYTE> data_;
};

// Reads the file's bytes in order; every read is checked against what is
// left, so no count taken from the file reaches past its end.
class Reader {
public:
  bool Open(const std::wstring& path) {
    try {
      data_ = ReadFileBytes(path);
    } catch (const MAXException&) {
      return false;
    }
    return !data_.empty();
  }
  bool Bytes(void* p, std::size_t n) {
    // Compares with what is left instead of adding n to pos_, a sum that could wrap. pos_ never
    // passes the size, so the subtraction cannot.
    if (n > data_.size() - pos_) return false;
    std::memcpy(p, data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  template <class T>
  bool Get(T& v) {
    return Bytes(&v, sizeof v);
  }
  std::size_t Left() const { return data_.size() - pos_; }
  bool Header(const char (&magic)[8]) {
    char m[8];
    uint32_t version = 0;
    return Bytes(m, sizeof m) && std::memcmp(m, magic, sizeof m) == 0 && Get(version) && version == kVersion;
  }

private:
  FileContents data_;
  std::size_t pos_ = 0;
};

} // namespace

bool WriteBipFile(const std::wstring& path, const std::vector<BipFileEntry>& entries) {
  Writer w;
  w.Bytes(kBipMagic, sizeof kBipMagic);
  w.Put(kVersion);
  // The header is 16 bytes. Each entry adds 16 plus 32 per key, so an entry with two keys takes
  // 80.
  w.Put(static_cast<uint32_t>(entries.size()));
  for (const BipFileEntry& e : entries) {
    w.Put(static_cast<int32_t>(e.id));
    w.Put(static_cast<int32_t>(e.link));
    w.Put(static_cast<int32_t>(e.slot));
    w.Put(static_cast<uint32_t>(e.keys.size()));
    for (const BipKey& k : e.keys) {
      w.Put(static_cast<int32_t>(k.time));
      for (float f : {k.pos.x, k.pos.y, k.pos.z, k.rot.x, k.rot.y, k.rot.z, k.rot.w}) w.Put(f);
    }
  }
  return w.WriteTo(path);
}

bool ReadBipFile(const std::wstring& path, std::vector<BipFileEntry>& entries) {
  Reader r;
  uint32_t count = 0;
  if (!r.Open(path) || !r.Header(kBipMagic) || !r.Get(count)) return false;
  std::vector<BipFileEntry> read;
  // The count is not used to reserve memory; one that is too high fails at the first read past the
  // end.
  for (uint32_t i = 0; i < count; ++i) {
    int32_t id = 0, link = 0, slot = 0;
    uint32_t keys = 0;
    // The key count is checked before the resize, so a false one cannot ask for a huge allocation:
    // with 64 bytes left, 2 keys pass and 3 are refused.
    if (!r.Get(id) || !r.Get(link) || !r.Get(slot) || !r.Get(keys) || keys > r.Left() / kKeyBytes) return false;
    BipFileEntry e{id, link, slot, {}};
    e.keys.resize(keys);
    for (BipKey& k : e.keys) {
      int32_t time = 0;
      float v[7];
      if (!r.Get(time) || !r.Bytes(v, sizeof v)) return false;
      k = BipKey{time, Point3(v[0], v[1], v[2]), Quat(v[3], v[4], v[5], v[6])};
    }
    read.push_back(std::move(e));
  }
  // Bytes left over mean the counts do not match the file, so it is refused as malformed.
  if (r.Left() != 0) return false;
  entries = std::move(read);
  return true;
}

bool WriteMixFile(const std::wstring& path, const std::vector<std::wstring>& clips) {
  Writer w;
  w.Bytes(kMixMagic, sizeof kMixMagic);
  w.Put(kVersion);
  w.Put(static_cast<uint32_t>(clips.size()));
  for (const std::wstring& clip : clips) {
    w.Put(static_cast<uint32_t>(clip.size()));
    // Each character is widened to 32 bits, so the layout does not depend on the size of wchar_t.
    // A clip "AB" takes 4 + 2 * 4 = 12 bytes.
    for (wchar_t c : clip) w.Put(static_cast<uint32_t>(c));
  }
  return w.WriteTo(path);
}

bool ReadMixFile(const std::wstring& path, std::vector<std::wstring>& clips) {
  Reader r;
  uint32_t count = 0;
  if (!r.Open(path) || !r.Header(kMixMagic) || !r.Get(count)) return false;
  std::vector<std::wstring> read;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    if (!r.Get(length) || length > r.Left() / 4) return false;
    std::wstring clip(length, L'\0');
    for (wchar_t& c : clip) {
      uint32_t unit = 0;
      // Refuses a null character, surrogate values and anything above the last Unicode code point,
      // 0x10FFFF.
      if (!r.Get(unit) || unit == 0 || unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF)) return false;
      c = static_cast<wchar_t>(unit);
    }
    read.push_back(std::move(clip));
  }
  if (r.Left() != 0) return false;
  clips = std::move(read);
  return true;
}
