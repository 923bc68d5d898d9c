#include "SceneFileImage.h"

#include "ChunkReader.h"
#include "ReferenceCycles.h"
#include "SceneFileFormat.h"
#include "ShallowChunkTree.h"
#include "refs/RefTypes.h"
#include "scene/RenderElementMgr.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

using namespace SceneFileFormat;

std::uint32_t U32At(const BYTE* at) {
  return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

// The id of the chunk header at h: the low half of its first four bytes,
// read as one word (the compiler makes one load of those, two of a pair).
USHORT IdAt(const BYTE* h) { return static_cast<USHORT>(U32At(h)); }

class Parser {
public:
  Parser(std::span<const BYTE> bytes, const std::wstring& fileName)
      : bytes_(bytes), fileName_(fileName), r_(bytes.subspan(std::min<std::size_t>(kPreambleSize, bytes.size())),
                                                kPreambleSize) {}

  SceneFileImage Run();

private:
  [[noreturn]] void Throw(const std::wstring& what) const {
    throw MAXException(WStr(L"Cannot read scene file \"" + fileName_ + L"\": " + what), 0);
  }
  // Throws the reader's error when res is not IO_OK.
  void Check(IOResult res) {
    if (res != IO_OK) Throw(r_.Failed() ? r_.Error() : L"unexpected end of a chunk list, " + r_.Where());
  }
  void Fail(const std::wstring& what) { Throw(what + L", " + r_.Where()); }

  void ReadPreamble(SceneFileImage& image);
  void ReadObjectTable(SceneFileImage& image);
  // Reads the object entry of the open chunk into obj, its entry in image,
  // chunk by chunk: what is wrong with an entry is said here.
  void ReadObject(SceneFileImage& image, SceneFileObject& obj);
  // The entry chunk at file offset entry, before the table's end, in one
  // pass over its bytes and without opening it, for an entry as the writer
  // makes it: its chunks in the writer's order, every header sound, a class
  // name met before. Reads the object into read, the object at index, its
  // slots into image, notes its references and moves entry past it;
  // answers false for anything else, having changed nothing but read: the
  // table's walk then opens the chunk and reads it with ReadObject. The
  // file must go on for a header's length past tableEnd: a header is read
  // whole wherever it starts, and one that does not fit shows as a chunk
  // that ends past its parent.
  bool ReadObjectAtOnce(SceneFileImage& image, SceneFileObject& read, std::size_t index, std::size_t& entry,
                        std::size_t tableEnd);
  // Notes in refBound_ and backTargets_ what ReadObject read for obj, the
  // object at index (ReadObjectAtOnce notes its own as it reads them).
  void NoteReferences(const SceneFileImage& image, const SceneFileObject& obj, std::size_t index);
  // The index in image.classNames of the class name at the read position,
  // entered when new; the name is read only when its bytes are new. obj's
  // class ids are read already.
  std::size_t ClassNameIndex(SceneFileImage& image, const SceneFileObject& obj);
  // The UTF-32 units at the read position up to and with their null unit,
  // as they lie in the file; empty when the open chunk holds no null unit.
  std::span<const BYTE> TerminatedUnits() const;
  void ReadNodeTree(SceneFileImage& image);
  void ReadSceneData(SceneFileImage& image);
  // Reads a u32 count and that many object indices of the given superclass
  // (what the entries must be, for the error text).
  std::vector<int> ReadObjectList(const SceneFileImage& image, SClass_ID superClassId, const wchar_t* what);
  std::vector<SceneFileViewport> ReadViewports(const SceneFileImage& image);
  // An object index of the entry, or -1, that must be a node when set.
  int ReadNodeOrNone(const SceneFileImage& image, ULONG entry);
  // The object entries the open object table holds, counted by their
  // headers alone, for sizing the objects' table ahead: an entry too short
  // for its class chunk is left out (it is refused when read), and a header
  // that runs past the table ends the count. The table then takes less than
  // twice the file's bytes, however the file is made.
  std::size_t CountObjectEntries() const;
  // Walks the chunks inside the open chunk, checking every header.
  void CheckChunkTree();
  int ReadIndex(int count, const wchar_t* what);
  // Whether a slot of image, kept or not, holds a reference out of its
  // table: the slots of a reference chunk that an entry repeats, which its
  // object does not keep, are looked at too.
  static bool AnySlotOutside(const SceneFileImage& image);
  // Throws for the first reference or custom-attribute container out of
  // the table, in the table's order. Called when refBound_ or
  // AnySlotOutside says there may be one.
  void RefuseReferences(const SceneFileImage& image) const;
  // Finds the references that close cycles; whether the file may still be
  // read is the reader's to decide, once it knows the objects. backTargets:
  // the targets of the references that lead back (HasReferenceCycleFrom).
  void FindCycles(SceneFileImage& image, std::span<const std::size_t> backTargets) const;

  std::span<const BYTE> bytes_;
  const std::wstring& fileName_;
  ChunkReader r_;
  // The class name being read, its buffer kept from one object to the next.
  std::wstring name_;
  std::unordered_map<std::wstring, std::size_t> classNameIndex_;
  // The same, keyed by the names' units in the file (TerminatedUnits).
  std::unordered_map<std::string_view, std::size_t> unitsIndex_;
  // The name last met with a class id, by a hash of the id: objects of one
  // class mostly name it with the same bytes, which are then compared where
  // they lie, without a scan for their end or a lookup.
  struct KnownName {
    std::span<const BYTE> units; // as TerminatedUnits found them
    std::size_t index = 0;
  };
  std::array<KnownName, 64> byClass_{};
  // Met while the entries are read, so that the objects' slots are not
  // walked again one object after another once the table's size is known:
  // one past the greatest custom-attribute container, taken as unsigned
  // (none, -1, counts as 0; any other negative index as past every table),
  // and the targets of the references that lead back (to their maker or an
  // earlier object), where a cycle check starts from.
  std::uint32_t refBound_ = 0;
  std::vector<std::size_t> backTargets_;
  // The name last met with obj's class ids.
  KnownName& KnownFor(const SceneFileObject& obj);
};

void Parser::ReadPreamble(SceneFileImage& image) {
  if (bytes_.size() < sizeof(kMagic) || std::memcmp(bytes_.data(), kMagic, sizeof(kMagic)) != 0)
    Throw(L"not a scene file of this host (the file does not begin with its signature)");
  if (bytes_.size() < kPreambleSize) Throw(L"the file ends inside its header, at offset " + std::to_wstring(bytes_.size()));
  const BYTE* v = bytes_.data() + sizeof(kMagic);
  image.version = ULONG(v[0]) | ULONG(v[1]) << 8 | ULONG(v[2]) << 16 | ULONG(v[3]) << 24;
  if (image.version > kVersion)
    Throw(FormatWide(L"format version %u is newer than this host reads (up to %u)", image.version, kVersion));
  if (image.version == 0) Throw(L"format version 0 is not a valid version");
}

SceneFileImage Parser::Run() {
  SceneFileImage image;
  ReadPreamble(image);
  bool haveObjects = false, haveNodes = false;
  for (;;) {
    const IOResult res = r_.OpenChunk();
    if (res == IO_END) break;
    Check(res);
    switch (r_.CurChunkID()) {
      case kObjectTable:
        if (haveObjects) Fail(L"a second object table");
        haveObjects = true;
        ReadObjectTable(image);
        break;
      case kNodeTree:
        if (!haveObjects) Fail(L"the node tree comes before the object table");
        if (haveNodes) Fail(L"a second node tree");
        haveNodes = true;
        ReadNodeTree(image);
        break;
      case kSceneData:
        if (!haveObjects) Fail(L"the scene chunk comes before the object table");
        // Before the node tree, so that a file cut short after its scene
        // chunk still lacks the node tree and is refused.
        if (haveNodes) Fail(L"the scene chunk comes after the node tree");
        if (image.scene.present) Fail(L"a second scene chunk");
        ReadSceneData(image);
        break;
      default: // chunks this version does not know are skipped
        break;
    }
    Check(r_.CloseChunk());
  }
  if (!haveObjects) Throw(FormatWide(L"the file has no object table (truncated? it ends at offset %zu)", bytes_.size()));
  if (!haveNodes) Throw(FormatWide(L"the file has no node tree (truncated? it ends at offset %zu)", bytes_.size()));
  // References are checked once the table is complete.
  if (refBound_ > image.objects.size() || AnySlotOutside(image)) RefuseReferences(image);
  FindCycles(image, backTargets_);
  // Named selection sets and viewports hold nodes of the tree only. Most
  // files name no node there and make no table of the tree for it.
  const auto looksThroughNode = [](const SceneFileViewport& view) { return view.camera != -1 || view.spot != -1; };
  const std::vector<SceneFileViewport>& views = image.scene.viewports;
  if (image.scene.namedSelSets.empty() && std::none_of(views.begin(), views.end(), looksThroughNode)) return image;
  std::vector<char> inTree(image.objects.size(), 0);
  for (const SceneFileNode& node : image.nodes) inTree[static_cast<std::size_t>(node.object)] = 1;
  for (const SceneFileNamedSelSet& set : image.scene.namedSelSets) {
    for (int member : set.members) {
      if (!inTree[static_cast<std::size_t>(member)])
        Throw(FormatWide(L"named selection set \"%ls\" holds object %d, which is not in the node tree",
                         set.name.c_str(), member));
    }
  }
  for (std::size_t i = 0; i < image.scene.viewports.size(); ++i) {
    for (int node : {image.scene.viewports[i].camera, image.scene.viewports[i].spot}) {
      if (node != -1 && !inTree[static_cast<std::size_t>(node)])
        Throw(FormatWide(L"viewport %zu looks through object %d, which is not in the node tree", i + 1, node));
    }
  }
  return image;
}

void Parser::RefuseReferences(const SceneFileImage& image) const {
  const std::size_t objectCount = image.objects.size();
  // None (-1) reads as past every index, and one past it as index 0: a
  // reference is in range when one past it is no more than the count.
  const auto inRange = [objectCount](int ref) {
    return std::size_t{static_cast<std::uint32_t>(ref) + 1u} <= objectCount;
  };
  for (const SceneFileObject& obj : image.objects) {
    for (const int ref : image.Refs(obj)) {
      if (!inRange(ref)) {
        Throw(FormatWide(L"object at offset %u references object %d, but the table holds %zu objects", obj.offset,
                         ref, objectCount));
      }
    }
    if (!inRange(obj.custAttribs)) {
      Throw(FormatWide(L"object at offset %u has custom-attribute container %d, but the table holds %zu objects",
                       obj.offset, obj.custAttribs, objectCount));
    }
  }
}

void Parser::NoteReferences(const SceneFileImage& image, const SceneFileObject& obj, std::size_t index) {
  for (const int ref : image.Refs(obj)) {
    if (static_cast<std::uint32_t>(ref) <= index) backTargets_.push_back(static_cast<std::uint32_t>(ref));
  }
  refBound_ = std::max(refBound_, static_cast<std::uint32_t>(obj.custAttribs) + 1u);
}

void Parser::FindCycles(SceneFileImage& image, std::span<const std::size_t> backTargets) const {
  const RefsOf refsOf = [&](std::size_t i) { return image.Refs(image.objects[i]); };
  // Files hold no cycle as a rule (the writer never writes one): the quick
  // answer spares them the full walk that names each cycle.
  if (!HasReferenceCycleFrom(image.objects.size(), refsOf, backTargets)) return;
  FindReferenceCycles(
      image.objects.size(), refsOf,
      [&](const ReferenceCycle& cycle) {
        image.cycles.push_back({cycle.object, cycle.slot, cycle.target});
        return true;
      });
}

// Not inlined into Run: the entry reads inlined here, the compiler gives
// them the registers of a small function.
[[gnu::noinline]] void Parser::ReadObjectTable(SceneFileImage& image) {
  if (!r_.CurChunkHoldsChunks() && r_.CurChunkLength() != 0) Fail(L"the object table holds raw bytes");
  // The objects keep their offsets in 32 bits (SceneFileObject).
  if (r_.Offset() + r_.CurChunkLength() > UINT32_MAX) Fail(L"the object table ends beyond the first 4 GB of the file");
  // The objects are made ahead, each read where it stays; what the count
  // made beyond the table's objects goes at its end.
  std::vector<SceneFileObject>& objects = image.objects;
  objects.resize(CountObjectEntries());
  // Most objects hold references: the slots start at one an object, which
  // spares the many small growths of the first ones.
  image.refSlots.reserve(objects.size());
  std::size_t made = 0;
  const std::size_t end = r_.Offset() + (r_.CurChunkHoldsChunks() ? r_.CurChunkLength() : 0);
  for (;;) {
    // The usual entries are read one after another where they lie; the
    // reader catches up only before an entry it must open.
    std::size_t at = r_.Offset();
    // In a sound file the node tree follows the table.
    if (bytes_.size() - end >= ChunkFormat::kHeaderSize) {
      SceneFileObject* const slots = objects.data();
      const std::size_t room = objects.size();
      while (made != room && ReadObjectAtOnce(image, slots[made], made, at, end)) ++made;
    }
    r_.SkipChunks(at - r_.Offset());
    const IOResult res = r_.OpenChunk();
    if (res == IO_END) break;
    Check(res);
    if (r_.CurChunkID() == kObject) {
      if (made == objects.size()) objects.emplace_back();
      // What a failed read at once left there goes.
      objects[made] = SceneFileObject{};
      ReadObject(image, objects[made]);
      NoteReferences(image, objects[made], made);
      ++made;
    }
    Check(r_.CloseChunk());
  }
  objects.resize(made);
}

bool Parser::AnySlotOutside(const SceneFileImage& image) {
  // A slot is in range when one past it, taken as unsigned, is no more than
  // the count (none, -1, is then 0); with the top bits of both flipped that
  // is one signed compare, which the compiler makes a few instructions a
  // vector of slots. The count takes 31 bits at most: the table ends within
  // 4 GB, and an entry takes a header at least.
  constexpr std::uint32_t kTop = 0x80000000u;
  const auto flipped = [](std::uint32_t v) { return static_cast<std::int32_t>(v ^ kTop); };
  const std::int32_t limit = flipped(static_cast<std::uint32_t>(image.objects.size()));
  int outside = 0;
  for (const int ref : image.refSlots) outside |= flipped(static_cast<std::uint32_t>(ref) + 1u) > limit ? -1 : 0;
  return outside != 0;
}


std::size_t Parser::CountObjectEntries() const {
  const BYTE* const file = bytes_.data();
  const std::size_t end = r_.Offset() + r_.CurChunkLength();
  std::size_t count = 0;
  // Each hop waits on the header it lands on, and this is the first read
  // of the bytes since the file's read put them in memory: every cache line
  // ahead is asked for before the hops reach it, so that the misses overlap
  // instead of coming one after another. They are asked four lines at a
  // time, which may reach a few lines past the table but not past the file.
  constexpr std::size_t kAhead = 2048, kLine = 64, kLines = 4;
  const std::size_t fetchEnd = std::min(end, bytes_.size() - std::min(bytes_.size(), (kLines - 1) * kLine));
  std::size_t fetched = r_.Offset();
  for (std::size_t at = r_.Offset(); end - at >= ChunkFormat::kHeaderSize;) {
    for (const std::size_t upTo = std::min(at + kAhead, fetchEnd); fetched < upTo; fetched += kLines * kLine) {
      __builtin_prefetch(file + fetched);
      __builtin_prefetch(file + fetched + kLine);
      __builtin_prefetch(file + fetched + 2 * kLine);
      __builtin_prefetch(file + fetched + 3 * kLine);
    }
    const std::size_t length = U32At(file + at + 2) & ChunkFormat::kMaxLength;
    if (length > end - at - ChunkFormat::kHeaderSize) break;
    // An entry holds at least its class chunk: a header and the class ids.
    if (IdAt(file + at) == kObject && length >= ChunkFormat::kHeaderSize + 12) ++count;
    at += ChunkFormat::kHeaderSize + length;
  }
  return count;
}

// A chunk header as it lies in the file.
struct ChunkAt {
  USHORT id;
  bool holdsChunks;
  std::size_t from;   // file offset of the content
  std::size_t length;
  std::size_t next;   // file offset past the chunk
};

ChunkAt HeaderAt(const BYTE* file, std::size_t at) {
  const std::uint32_t word = U32At(file + at + 2);
  const std::size_t from = at + ChunkFormat::kHeaderSize;
  const std::size_t length = word & ChunkFormat::kMaxLength;
  return {IdAt(file + at), (word & ChunkFormat::kContainerBit) != 0, from, length,
          from + length};
}

bool Parser::ReadObjectAtOnce(SceneFileImage& image, SceneFileObject& read, std::size_t index,
                              std::size_t& entry, std::size_t tableEnd) {
  const BYTE* const file = bytes_.data();
  const ChunkAt object = HeaderAt(file, entry);
  if (object.next > tableEnd || object.id != kObject || !object.holdsChunks) return false;
  const std::size_t end = object.next;
  // The entry's chunks in the writer's order: class, data, references and,
  // when the object has one, its custom-attribute container.
  const ChunkAt cls = HeaderAt(file, object.from);
  if (cls.next > end || cls.id != kObjectClass || cls.holdsChunks || cls.length < 12) return false;
  read.offset = static_cast<std::uint32_t>(entry);
  read.superClassId = U32At(file + cls.from);
  read.classId = Class_ID(U32At(file + cls.from + 4), U32At(file + cls.from + 8));
  const KnownName& known = KnownFor(read);
  if (known.units.empty() || cls.length - 12 < known.units.size() ||
      std::memcmp(file + cls.from + 12, known.units.data(), known.units.size()) != 0)
    return false;
  read.className = static_cast<std::uint32_t>(known.index);
  const ChunkAt data = HeaderAt(file, cls.next);
  if (data.next > end || data.id != kObjectData || (!data.holdsChunks && data.length != 0)) return false;
  // The table's end lies a header's length before the file's (the caller).
  // The usual shallow tree is walked here, without a call; the reader walks
  // a deeper one.
  if (data.holdsChunks) {
    const int shallow = ChunkTree::ShallowIsSound(file, data.from, data.next);
    if (shallow == 0 || (shallow < 0 && !r_.IsSoundTreeBeforeHeader(data.from, data.next))) return false;
  }
  read.dataOffset = static_cast<std::uint32_t>(data.from);
  read.dataLength = static_cast<std::uint32_t>(data.length);
  const ChunkAt refs = HeaderAt(file, data.next);
  if (refs.next > end || refs.id != kObjectRefs || refs.holdsChunks || refs.length < 4) return false;
  const std::uint32_t refCount = U32At(file + refs.from);
  if (refCount > (refs.length - 4) / 4) return false;
  read.custAttribs = -1;
  if (refs.next != end) {
    const ChunkAt custAttribs = HeaderAt(file, refs.next);
    if (custAttribs.next != end || custAttribs.id != kObjectCustAttribs || custAttribs.holdsChunks ||
        custAttribs.length < 4)
      return false;
    read.custAttribs = static_cast<std::int32_t>(U32At(file + custAttribs.from));
    refBound_ = std::max(refBound_, static_cast<std::uint32_t>(read.custAttribs) + 1u);
  }
  // The slots are appended as they are read: a resize would zero them first.
  read.firstRef = static_cast<std::uint32_t>(image.refSlots.size());
  read.refCount = refCount;
  for (std::size_t k = 0; k < refCount; ++k) {
    const std::uint32_t ref = U32At(file + refs.from + 4 + 4 * k);
    if (ref <= index) [[unlikely]] backTargets_.push_back(ref);
    image.refSlots.push_back(static_cast<std::int32_t>(ref));
  }
  entry = end;
  return true;
}

void Parser::ReadObject(SceneFileImage& image, SceneFileObject& obj) {
  obj.offset = static_cast<std::uint32_t>(r_.ChunkOffset());
  bool haveClass = false;
  for (;;) {
    const IOResult res = r_.OpenChunk();
    if (res == IO_END) break;
    Check(res);
    switch (r_.CurChunkID()) {
      case kObjectClass: {
        ULONG a = 0, b = 0;
        Check(r_.GetU32(obj.superClassId));
        Check(r_.GetU32(a));
        Check(r_.GetU32(b));
        obj.classId = Class_ID(a, b);
        obj.className = static_cast<std::uint32_t>(ClassNameIndex(image, obj));
        haveClass = true;
        break;
      }
      case kObjectData:
        if (!r_.CurChunkHoldsChunks() && r_.CurChunkLength() != 0) Fail(L"object data outside of any chunk");
        obj.dataLength = static_cast<std::uint32_t>(r_.CurChunkLength());
        obj.dataOffset = static_cast<std::uint32_t>(r_.Offset());
        CheckChunkTree();
        break;
      case kObjectRefs: {
        ULONG count = 0;
        Check(r_.GetU32(count));
        if (count > r_.Remaining() / 4) Fail(FormatWide(L"%u references do not fit in the chunk", count));
        obj.firstRef = static_cast<std::uint32_t>(image.refSlots.size());
        obj.refCount = count;
        for (ULONG i = 0; i < count; ++i) {
          LONG v = 0;
          Check(r_.GetI32(v));
          image.refSlots.push_back(v);
        }
        break;
      }
      case kObjectCustAttribs: {
        LONG v = 0;
        Check(r_.GetI32(v));
        obj.custAttribs = v;
        break;
      }
      default:
        break;
    }
    Check(r_.CloseChunk());
  }
  // The object's chunk is the innermost open one again, at its end: the
  // place is spelled out only when there is something to report.
  if (!haveClass) Throw(L"an object without its class, " + r_.Where());
}

std::span<const BYTE> Parser::TerminatedUnits() const {
  const BYTE* at = bytes_.data() + r_.Offset();
  const std::size_t left = r_.Remaining();
  for (std::size_t k = 0; left - k >= 4; k += 4) {
    std::uint32_t unit;
    std::memcpy(&unit, at + k, 4);
    if (unit == 0) return {at, k + 4};
  }
  return {};
}

Parser::KnownName& Parser::KnownFor(const SceneFileObject& obj) {
  return byClass_[(obj.superClassId * 31u ^ obj.classId.PartA() * 7u ^ obj.classId.PartB()) % byClass_.size()];
}

std::size_t Parser::ClassNameIndex(SceneFileImage& image, const SceneFileObject& obj) {
  KnownName& known = KnownFor(obj);
  // Units that end in their null unit, the same here: the same name.
  if (!known.units.empty() && r_.Remaining() >= known.units.size() &&
      std::memcmp(bytes_.data() + r_.Offset(), known.units.data(), known.units.size()) == 0)
    return known.index;
  // A file names a few classes over and over: a name whose units were read
  // before is known by its bytes, and neither checked nor decoded again.
  const std::span<const BYTE> units = TerminatedUnits();
  const std::string_view key(reinterpret_cast<const char*>(units.data()), units.size());
  if (!units.empty()) {
    if (auto it = unitsIndex_.find(key); it != unitsIndex_.end()) {
      known = {units, it->second};
      return it->second;
    }
  }
  Check(r_.GetWString(name_));
  auto it = classNameIndex_.find(name_);
  if (it == classNameIndex_.end()) {
    image.classNames.push_back(name_);
    it = classNameIndex_.emplace(name_, image.classNames.size() - 1).first;
  }
  if (!units.empty()) {
    unitsIndex_.emplace(key, it->second);
    known = {units, it->second};
  }
  return it->second;
}

void Parser::CheckChunkTree() { Check(r_.CheckChunkTree()); }

void Parser::ReadNodeTree(SceneFileImage& image) {
  ULONG count = 0;
  Check(r_.GetU32(count));
  if (count > r_.Remaining() / 8) Fail(FormatWide(L"%u nodes do not fit in the chunk", count));
  const int objectCount = static_cast<int>(image.objects.size());
  std::vector<char> isNode(image.objects.size(), 0);
  image.nodes.reserve(count);
  // The count fits, so every pair is read where it lies, with no check of
  // its own; the reader stays before them (the chunk's close moves past).
  const BYTE* const pairs = bytes_.data() + r_.Offset();
  const auto refuse = [&](ULONG i, const std::wstring& what) {
    // Said from where the pair's read ends, as a read pair by pair would.
    for (ULONG k = 0; k <= i; ++k) {
      LONG v = 0;
      Check(r_.GetI32(v));
      Check(r_.GetI32(v));
    }
    Fail(what);
  };
  for (ULONG i = 0; i < count; ++i) {
    const int object = static_cast<std::int32_t>(U32At(pairs + 8 * std::size_t{i}));
    const int parent = static_cast<std::int32_t>(U32At(pairs + 8 * std::size_t{i} + 4));
    if (object < 0 || object >= objectCount)
      refuse(i, FormatWide(L"node %u is object %d, but the table holds %d objects", i, object, objectCount));
    if (isNode[object]) refuse(i, FormatWide(L"object %d appears twice in the node tree", object));
    if (parent != -1 && (parent < 0 || parent >= objectCount || !isNode[parent]))
      refuse(i, FormatWide(L"node %u has parent %d, which is not a node listed before it", i, parent));
    isNode[object] = 1;
    image.nodes.push_back({object, parent});
  }
}

void Parser::ReadSceneData(SceneFileImage& image) {
  image.scene.present = true;
  if (!r_.CurChunkHoldsChunks() && r_.CurChunkLength() != 0) Fail(L"the scene chunk holds raw bytes");
  for (;;) {
    const IOResult res = r_.OpenChunk();
    if (res == IO_END) return;
    Check(res);
    switch (r_.CurChunkID()) {
      case kSceneLayers:
        image.scene.layers = ReadObjectList(image, LAYER_CLASS_ID, L"a layer");
        break;
      case kSceneNamedSelSet: {
        SceneFileNamedSelSet set;
        Check(r_.GetWString(set.name));
        set.members = ReadObjectList(image, BASENODE_CLASS_ID, L"a node");
        image.scene.namedSelSets.push_back(std::move(set));
        break;
      }
      case kSceneRenderElements:
        image.scene.renderElements = ReadObjectList(image, RENDER_ELEMENT_CLASS_ID, L"a render element");
        break;
      case kSceneViewports:
        image.scene.viewports = ReadViewports(image);
        break;
      default:
        break;
    }
    Check(r_.CloseChunk());
  }
}

std::vector<int> Parser::ReadObjectList(const SceneFileImage& image, SClass_ID superClassId, const wchar_t* what) {
  ULONG count = 0;
  Check(r_.GetU32(count));
  if (count > r_.Remaining() / 4) Fail(FormatWide(L"%u entries do not fit in the chunk", count));
  const int objectCount = static_cast<int>(image.objects.size());
  std::vector<int> list;
  for (ULONG i = 0; i < count; ++i) {
    LONG v = 0;
    Check(r_.GetI32(v));
    if (v < 0 || v >= objectCount)
      Fail(FormatWide(L"entry %u is object %d, but the table holds %d objects", i, v, objectCount));
    if (image.objects[static_cast<std::size_t>(v)].superClassId != superClassId)
      Fail(FormatWide(L"entry %u is object %d, which is not %ls", i, v, what));
    list.push_back(v);
  }
  return list;
}

std::vector<SceneFileViewport> Parser::ReadViewports(const SceneFileImage& image) {
  ULONG count = 0;
  Check(r_.GetU32(count));
  if (count > r_.Remaining() / 8) Fail(FormatWide(L"%u viewports do not fit in the chunk", count));
  std::vector<SceneFileViewport> views;
  for (ULONG i = 0; i < count; ++i) {
    SceneFileViewport view;
    view.camera = ReadNodeOrNone(image, 2 * i);
    view.spot = ReadNodeOrNone(image, 2 * i + 1);
    views.push_back(view);
  }
  return views;
}

int Parser::ReadNodeOrNone(const SceneFileImage& image, ULONG entry) {
  LONG v = 0;
  Check(r_.GetI32(v));
  const int objectCount = static_cast<int>(image.objects.size());
  if (v < -1 || v >= objectCount)
    Fail(FormatWide(L"entry %u is object %d, but the table holds %d objects", entry, v, objectCount));
  if (v != -1 && image.objects[static_cast<std::size_t>(v)].superClassId != BASENODE_CLASS_ID)
    Fail(FormatWide(L"entry %u is object %d, which is not a node", entry, v));
  return v;
}

} // namespace

std::wstring SceneFileImage::CycleRefusal(const SceneFileCycle& cycle) const {
  const std::vector<std::size_t> path = ReferencePath(
      objects.size(), [&](std::size_t i) { return Refs(objects[i]); }, cycle.target,
      cycle.object);
  const std::wstring chain = CycleText(path, [](std::size_t i) { return std::to_wstring(i); });
  return FormatWide(L"a reference cycle among the objects %ls (object %zu at offset %u)", chain.c_str(), cycle.target,
                    objects[cycle.target].offset);
}

SceneFileImage SceneFileImage::Parse(std::span<const BYTE> bytes, const std::wstring& fileName) {
  return Parser(bytes, fileName).Run();
}
