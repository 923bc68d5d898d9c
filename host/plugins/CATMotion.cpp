/*
 * Builds and keeps the tree of named branches behind a motion layer, and sets its switches from a
 * text preset. CATMotionRoot::Make walks the rig's nodes once and hangs a branch for a hub under
 * the root; later lookups go by name through FindBranch and Child. A node's slot vector serves as
 * both its reference list and its sub-animatables, shifted by one for the parameter block, so
 * slots must exist before references are put in them. A preset is read, parsed in full and then
 * applied through the parameter blocks.
 */
#include "CATMotion.h"

#include "CATLimbs.h"
#include "CATRig.h"
#include "ClassDirectory.h"
#include "SlotCountChunk.h"
#include "StandInClassDesc.h"
#include "anim/StateRestore.h"
#include "io/ILoad.h"
#include "io/ISave.h"
#include "params/ParamBlockDesc2.h"
#include "scene/INode.h"
#include "undo/Hold.h"

#include <cwctype>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

constexpr USHORT kNameChunk = 0x0400;
constexpr USHORT kChildCountChunk = 0x0410;
constexpr USHORT kSubLayerCountChunk = 0x0420;
constexpr int kLeavesPerBranch = 2;

class CATMotionRootDesc : public StandInClassDesc<CATMotionRoot> {
public:
  using StandInClassDesc::StandInClassDesc;
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new CATMotionRoot(loading)); }
};
class CATMotionBranchDesc : public StandInClassDesc<CATMotionBranch> {
public:
  using StandInClassDesc::StandInClassDesc;
  void* Create(BOOL loading) override {
    return static_cast<Animatable*>(new CATMotionBranch(std::wstring(), 0, loading));
  }
};

// A sub-layer is a view of its count: made by its owner, never from a file.
class CATMotionSubLayer : public ReferenceTarget {
public:
  Class_ID ClassID() override { return CAT_MOTION_SUB_LAYER_CLASS_ID; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  void GetClassName(MSTR& s, bool) override { s = MSTR::Literal(L"CATMotionSubLayer"); }
  BOOL CanCopyAnim() override { return FALSE; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
};
class CATMotionSubLayerDesc : public StandInClassDesc<CATMotionSubLayer> {
public:
  using StandInClassDesc::StandInClassDesc;
  void* Create(BOOL) override { return nullptr; }
};

// These descriptors stand above the block descriptors and the registration because statics in one
// source file are built from top to bottom and the later ones use them.
CATMotionRootDesc rootDesc(L"CATMotion", L"CATMotion", REF_TARGET_CLASS_ID, CAT_MOTION_ROOT_CLASS_ID);
CATMotionBranchDesc branchDesc(L"CATMotionBranch", L"CATMotionBranch", REF_TARGET_CLASS_ID,
                               CAT_MOTION_BRANCH_CLASS_ID);
StandInClassDesc<CATMotionSubLayers> subLayersDesc(L"CATMotionSubLayers", L"CATMotionSubLayers", REF_TARGET_CLASS_ID,
                                                   CAT_MOTION_SUB_LAYERS_CLASS_ID);
CATMotionSubLayerDesc subLayerDesc(L"CATMotionSubLayer", L"CATMotionSubLayer", REF_TARGET_CLASS_ID,
                                   CAT_MOTION_SUB_LAYER_CLASS_ID);

ParamBlockDesc2 rootParams(0, L"CATMotionParams", 0, &rootDesc, P_AUTO_CONSTRUCT, 0,
                           {ParamDef(CATMotionRoot::kPathNode, L"pathNode", TYPE_INODE),
                            ParamDef(CATMotionRoot::kWalkMode, L"walkMode", TYPE_INT).Default(0)});
ParamBlockDesc2 branchParams(0, L"CATMotionBranchParams", 0, &branchDesc, P_AUTO_CONSTRUCT, 0,
                             {ParamDef(CATMotionBranch::kWeldedLeaves, L"weldedLeaves", TYPE_INT).Default(1),
                              ParamDef(CATMotionBranch::kLeaves, L"leaves", TYPE_TAB | TYPE_INT)});

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  bool ok = true;
  // AddClass is called before ok is tested, so a class that fails to register does not keep the
  // ones after it from being tried.
  for (ClassDesc* cd : std::initializer_list<ClassDesc*>{&rootDesc, &branchDesc, &subLayersDesc, &subLayerDesc})
    ok = GetClassDirectory().AddClass(cd, whyNot) && ok;
  return ok;
}();

// ---------------------------------------------------------------------------
// The preset's text.

// The file's UTF-16LE code units as text (surrogate pairs joined).
std::optional<std::wstring> ReadUtf16File(const std::wstring& path) {
  std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // UTF-16 units are two bytes, so an odd length cannot be whole text and is refused. An empty
  // file gives empty text, which parses as no values.
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::wstring text;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    // The low byte comes first: bytes 41 00 give 0x0041, the letter A. The unsigned char casts
    // keep bytes from 0x80 up from turning negative.
    const unsigned unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    // A low surrogate joins the high one stored just before it: D83D then DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner is kept as it is.
    if (unit >= 0xDC00 && unit <= 0xDFFF && !text.empty()) {
      const auto high = static_cast<unsigned>(text.back());
      if (high >= 0xD800 && high <= 0xDBFF) {
        text.back() = static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
    }
    text.push_back(static_cast<wchar_t>(unit));
  }
  return text;
}

struct PresetValue {
  std::vector<std::wstring> path;
  int value = 0;
};

// Parses nested `Branch "name" { ... }` blocks and `Value "WeldedLeaves" n`
// lines; answers nothing for text of another shape.
class PresetParser {
public:
  explicit PresetParser(const std::wstring& text) : text_(text) {}

  // Block also stops at a closing brace, so the AtEnd test is what refuses a stray one at the top
  // level. On failure the values gathered so far are dropped.
  std::optional<std::vector<PresetValue>> Parse() {
    std::vector<std::wstring> path;
    std::vector<PresetValue> values;
    if (!Block(path, values) || !AtEnd()) return std::nullopt;
    return values;
  }

private:
  // Reads entries until the text ends or a closing brace comes, which is left for the caller to
  // take. path holds the names of the open branches and is pushed and popped around the inner
  // call, so a switch two blocks deep, in B inside A, is stored with the path A, B.
  bool Block(std::vector<std::wstring>& path, std::vector<PresetValue>& values) {
    for (;;) {
      SkipBlanks();
      if (AtEnd() || text_[pos_] == L'}') return true;
      const std::wstring word = Word();
      std::wstring name;
      if (!Quoted(name)) return false;
      if (word == L"Branch") {
        if (!Expect(L'{')) return false;
        path.push_back(name);
        if (!Block(path, values) || !Expect(L'}')) return false;
        path.pop_back();
      } else if (word == L"Value") {
        std::optional<int> n = Number();
        if (!n) return false;
        // Values of other names must still carry a number but are then dropped.
        if (name == L"WeldedLeaves") values.push_back({path, *n});
      } else {
        return false;
      }
    }
  }
  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == L' ' || text_[pos_] == L'\t' || text_[pos_] == L'\r' ||
                                   text_[pos_] == L'\n'))
      ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }
  std::wstring Word() {
    SkipBlanks();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && std::iswalpha(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  bool Quoted(std::wstring& out) {
    if (!Expect(L'"')) return false;
    const std::size_t end = text_.find(L'"', pos_);
    if (end == std::wstring::npos) return false;
    out = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return true;
  }
  // Takes at most nine digits, so the largest value, 999999999, fits a 32-bit int. Of 1234567890
  // the last 0 is left over, and Block then fails on it, as no entry starts with a digit.
  std::optional<int> Number() {
    SkipBlanks();
    const std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == L'-') ++pos_;
    const std::size_t digits = pos_;
    while (pos_ < text_.size() && text_[pos_] >= L'0' && text_[pos_] <= L'9' && pos_ - digits < 9) ++pos_;
    if (pos_ == digits) return std::nullopt;
    return std::stoi(text_.substr(start, pos_ - start));
  }
  bool Expect(wchar_t c) {
    SkipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // A reference, not a copy: the text must outlive the parser.
  const std::wstring& text_;
  std::size_t pos_ = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Nodes of the tree.

RefTargetHandle CATMotionNode::GetReference(int i) {
  // Reference 0 is the block and reference i is children_[i - 1]; with three children the valid
  // numbers are 0 to 3, and others answer null.
  if (i == 0) return pblock_;
  return i > 0 && i <= static_cast<int>(children_.size()) ? children_[static_cast<std::size_t>(i - 1)] : nullptr;
}

// An index past the slots is ignored, so children_ must be sized before references are set. This
// is why AddChild, CloneInto and Load make empty slots first.
void CATMotionNode::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) pblock_ = dynamic_cast<IParamBlock2*>(rtarg);
  else if (i > 0 && i <= static_cast<int>(children_.size())) children_[static_cast<std::size_t>(i - 1)] = rtarg;
}

MSTR CATMotionNode::SubAnimName(int i, bool) {
  auto* child = dynamic_cast<CATMotionNode*>(GetReference(i + 1));
  if (child) return MSTR(child->Name().c_str());
  return dynamic_cast<CATMotionSubLayers*>(GetReference(i + 1)) ? MSTR(L"SubLayers") : MSTR();
}

IParamBlock2* CATMotionNode::GetParamBlockByID(short id) { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }

// Empty slots and children that are not nodes, such as the sub-layers, are passed over; of equal
// names the first wins.
CATMotionNode* CATMotionNode::Child(const std::wstring& name) {
  for (RefTargetHandle child : children_) {
    auto* node = dynamic_cast<CATMotionNode*>(child);
    if (node && node->Name() == name) return node;
  }
  return nullptr;
}

void CATMotionNode::AddChild(ReferenceTarget* child) {
  // The slot is made before the reference is set: for the first child the size becomes 1, which is
  // its reference number. A null child leaves the slot empty, keeping the places of those after
  // it.
  children_.push_back(nullptr);
  if (child) ReplaceReference(static_cast<int>(children_.size()), child);
}

// copy must have been made without a block of its own, since reference 0 is cloned along with the
// children. Empty slots stay empty, so indices match the source's.
void CATMotionNode::CloneInto(CATMotionNode* copy, RemapDir& remap) {
  copy->name_ = name_;
  copy->children_.assign(children_.size(), nullptr);
  for (int i = 0; i < NumRefs(); ++i)
    if (RefTargetHandle target = GetReference(i)) copy->ReplaceReference(i, remap.CloneRef(target));
  BaseClone(this, copy, remap);
}

// Writes the name and the number of slots, not the children; Load needs the number to make room
// for them.
IOResult CATMotionNode::Save(ISave* isave) {
  isave->BeginChunk(kNameChunk);
  const IOResult res = isave->WriteWString(name_.c_str());
  isave->EndChunk();
  if (res != IO_OK) return res;
  return WriteSlotCount(isave, kChildCountChunk, static_cast<int>(children_.size()));
}

IOResult CATMotionNode::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    switch (iload->CurChunkID()) {
    case kNameChunk: {
      wchar_t* text = nullptr;
      res = iload->ReadWStringChunk(&text);
      if (res == IO_OK && text) name_ = text;
      break;
    }
    case kChildCountChunk: {
      int count = 0;
      res = ReadSlotCount(iload, count);
      // Replaces the slots with empty ones, so children must be set after this chunk is read.
      if (res == IO_OK) children_.assign(static_cast<std::size_t>(count), nullptr);
      break;
    }
    default: break;
    }
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

CATMotionBranch::CATMotionBranch(const std::wstring& name, int leaves, BOOL loading) {
  name_ = name;
  // A branch made for loading or as the target of a clone stays without a block here; its
  // reference 0 is filled in later.
  if (loading) return;
  branchDesc.MakeAutoParamBlocks(this);
  if (pblock_) pblock_->SetCount(kLeaves, leaves);
}

void CATMotionBranch::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATMotionBranch"); }

ReferenceTarget* CATMotionBranch::Clone(RemapDir& remap) {
  auto* copy = new CATMotionBranch();
  CloneInto(copy, remap);
  return copy;
}

// ---------------------------------------------------------------------------
// Sub-layers.

void CATMotionSubLayers::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATMotionSubLayers"); }

// Views are made when first asked for, up to index i, and kept. count_ alone decides which can be
// reached: after a count of 2 is undone to 1, the second view stays in views_ but SubAnim(1)
// answers null.
Animatable* CATMotionSubLayers::SubAnim(int i) {
  if (i < 0 || i >= count_) return nullptr;
  while (static_cast<int>(views_.size()) <= i) views_.push_back(std::make_unique<CATMotionSubLayer>());
  return views_[static_cast<std::size_t>(i)].get();
}

MSTR CATMotionSubLayers::SubAnimName(int i, bool) {
  return i >= 0 && i < count_ ? MSTR((L"SubLayer " + std::to_wstring(i + 1)).c_str()) : MSTR();
}

// The record is made while count_ is still the old number, and it goes back through PutCount,
// which makes no record of its own. From 1 the record holds 1 for undo and 2 for redo.
void CATMotionSubLayers::Add() {
  if (theHold.Holding())
    theHold.Put(new StateRestore<CATMotionSubLayers, int>(
        this, count_, count_ + 1, [](CATMotionSubLayers& s, const int& n) { s.PutCount(n); }, L"CAT sub-layer"));
  PutCount(count_ + 1);
}

void CATMotionSubLayers::PutCount(int count) {
  count_ = count;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

// Just the count is copied; the copy makes its own views when asked.
ReferenceTarget* CATMotionSubLayers::Clone(RemapDir& remap) {
  auto* copy = new CATMotionSubLayers();
  copy->count_ = count_;
  BaseClone(this, copy, remap);
  return copy;
}

IOResult CATMotionSubLayers::Save(ISave* isave) { return WriteSlotCount(isave, kSubLayerCountChunk, count_); }

IOResult CATMotionSubLayers::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kSubLayerCountChunk) res = ReadSlotCount(iload, count_);
    if (res != IO_OK) return res;
    res = iload->CloseChunk();
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

// ---------------------------------------------------------------------------
// The root.

CATMotionRoot::CATMotionRoot(BOOL loading) {
  name_ = L"CATMotion";
  if (!loading) rootDesc.MakeAutoParamBlocks(this);
}

void CATMotionRoot::GetClassName(MSTR& s, bool) { s = MSTR::Literal(L"CATMotion"); }

ReferenceTarget* CATMotionRoot::Clone(RemapDir& remap) {
  auto* copy = new CATMotionRoot(TRUE);
  CloneInto(copy, remap);
  return copy;
}

CATMotionSubLayers* CATMotionRoot::SubLayers() {
  auto* globals = dynamic_cast<CATMotionNode*>(SubAnim(0));
  return globals ? dynamic_cast<CATMotionSubLayers*>(globals->SubAnim(0)) : nullptr;
}

// The names Hub, Body, Pitch find Hub among the root's children from index 3, then go down by
// Child twice. A name that is not found makes node null, which ends the walk.
CATMotionNode* CATMotionRoot::FindBranch(const std::vector<std::wstring>& names) {
  if (names.empty()) return nullptr;
  CATMotionNode* node = nullptr;
  // The outermost names are the hubs' branches, after the three fixed ones.
  for (int i = 3; i < NumSubs() && !node; ++i) {
    auto* hub = dynamic_cast<CATMotionNode*>(SubAnim(i));
    if (hub && hub->Name() == names.front()) node = hub;
  }
  for (std::size_t i = 1; node && i < names.size(); ++i) node = node->Child(names[i]);
  return node;
}

bool CATMotionRoot::LoadWeldedLeavesPreset(const std::wstring& path) {
  const std::optional<std::wstring> text = ReadUtf16File(path);
  if (!text) return false;
  // The whole text is parsed before a switch is touched, so a fault at its end leaves the tree as
  // it was.
  const std::optional<std::vector<PresetValue>> values = PresetParser(*text).Parse();
  if (!values) return false;
  for (const PresetValue& v : *values) {
    CATMotionNode* branch = FindBranch(v.path);
    IParamBlock2* block = branch ? branch->GetParamBlock(0) : nullptr;
    // Values are applied in file order, so when a branch is named twice the later value stands.
    if (block && block->IDtoIndex(CATMotionBranch::kWeldedLeaves) >= 0)
      block->SetValue(CATMotionBranch::kWeldedLeaves, 0, v.value);
  }
  return true;
}

// The order of the AddChild calls sets the sub-animatable numbers, which SubLayers and FindBranch
// rely on. The caller takes the new root and must put it under a reference.
CATMotionRoot* CATMotionRoot::Make(CATParentControl& rig) {
  auto* root = new CATMotionRoot(FALSE);
  auto* globals = new CATMotionBranch(L"Globals", 0, FALSE);
  globals->AddChild(new CATMotionSubLayers());
  root->AddChild(globals);
  // Two empty slots make the hub branches start at index 3.
  root->AddChild(nullptr);
  root->AddChild(nullptr);
  auto leafy = [](const wchar_t* name) { return new CATMotionBranch(name, kLeavesPerBranch, FALSE); };
  const Tab<INode*> nodes = rig.GetRigNodes();
  for (int n = 0; n < nodes.Count(); ++n) {
    auto* hub = dynamic_cast<CATHubControl*>(nodes[n]->GetTMController());
    // Nodes without a hub controller, such as the parent node that comes first in the list, add no
    // branch.
    IParamBlock2* hubBlock = hub ? hub->GetParamBlock(0) : nullptr;
    if (!hubBlock) continue;
    auto* hubBranch = new CATMotionBranch(nodes[n]->GetName(), 0, FALSE);
    hubBranch->AddChild(leafy(L"Twist"));
    auto* body = new CATMotionBranch(L"Body", 0, FALSE);
    body->AddChild(leafy(L"Pitch"));
    body->AddChild(leafy(L"Roll"));
    hubBranch->AddChild(body);
    auto* limbs = new CATMotionBranch(L"Limbs", 0, FALSE);
    // A table entry that is no limb or has no name still adds a group, called "Limb", so group i
    // stays at the hub's limb i.
    for (int i = 0; i < hubBlock->Count(CATHubControl::kLimbs); ++i) {
      auto* limb = dynamic_cast<CATLimbControl*>(hubBlock->GetReferenceTarget(CATHubControl::kLimbs, 0, i));
      IParamBlock2* limbBlock = limb ? limb->GetParamBlock(0) : nullptr;
      const MCHAR* limbName = limbBlock ? limbBlock->GetStr(CATLimbControl::kName) : nullptr;
      auto* group = new CATMotionBranch(limbName ? limbName : L"Limb", 0, FALSE);
      group->AddChild(leafy(L"Swing"));
      group->AddChild(leafy(L"Lift"));
      limbs->AddChild(group);
    }
    hubBranch->AddChild(limbs);
    root->AddChild(hubBranch);
  }
  return root;
}
