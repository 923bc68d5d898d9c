#include "util/ReferenceTransfer.h"

#include "entry/ClassIds.h"
#include "objects/Object.h"
#include "params/IParamBlock2.h"
#include "plugins/ParticleFlow.h"
#include "refs/ReferenceTarget.h"
#include "util/DependentsText.h"
#include "util/RecordIdentity.h"
#include "util/ReferenceError.h"

#include <optional>

namespace {

PblockOwnerClass& LatestPblockOwner() {
  static PblockOwnerClass owner;
  return owner;
}

// The interface of a Particle Flow object that a Particle Flow helper's
// parameter block may be rewired for.
constexpr Interface_ID kPFObjectInterface(0x74F93D00, 0x1EB34500);

// Parameter type bits of values the block does not hold by reference.
constexpr ParamType2 kNotByReferenceBits = 0x100 | 0x200;
// Parameter definition flag that keeps a parameter out of transfers.
constexpr int kNoTransferFlag = 0x8000;
// Notification part of the two messages a notifying transfer sends.
constexpr PartID kTransferNotifyPart = 0x800037FF;

bool Is(ReferenceMaker* maker, ULONG a, ULONG b) { return maker->ClassID() == Class_ID(a, b); }

// Makers the filter refuses whatever their permission says: host internals
// that must keep what they reference.
bool IsNeverTransferred(ReferenceMaker* maker, SClass_ID sc) {
  switch (sc) {
  case CTRL_MATRIX3_CLASS_ID: return Is(maker, 0x78724378, 0x008A4FD9) || Is(maker, 0x21C71167, 0x692D0DD7);
  case REF_TARGET_CLASS_ID: return Is(maker, 0, 0);
  case REF_MAKER_CLASS_ID: return Is(maker, 0, 0) || Is(maker, 0x125A4394, 0x78FA5578);
  case GEOMOBJECT_CLASS_ID: return Is(maker, 0x74F93B02, 0x1EB34300);
  case HELPER_CLASS_ID: return Is(maker, 0x74F93B01, 0x1EB34300) || Is(maker, 0x74F93B07, 0x1EB34300);
  default: return false;
  }
}

// The answer the owner's class alone gives, when it gives one.
std::optional<bool> OwnerRule(ReferenceMaker* owner) {
  const SClass_ID osc = owner->SuperClassID();
  const ULONG a = owner->ClassID().PartA();
  switch (osc) {
  case GEOMOBJECT_CLASS_ID:
    if (Is(owner, 0x50320C9A, 0)) return true; // Particle Flow source
    break;
  case HELPER_CLASS_ID:
    if (Is(owner, 0x74F93B03, 0x1EB34300)) return true; // Particle Flow action list
    if (Is(owner, 0x74F93B07, 0x1EB34300) || Is(owner, 0x74F93B04, 0x1EB34300)) return false;
    if (Object* pf = GetPFObject(dynamic_cast<Object*>(owner)); pf && pf->GetInterface(kPFObjectInterface))
      return true;
    break;
  case OSM_CLASS_ID:
    if (Is(owner, 0x000C4D33, 0)) return true; // Linked XForm
    break;
  case CTRL_MATRIX3_CLASS_ID:
    if (a == 0x873FE764 || a == 0x21C71167 || a == 0x78724378) return true; // link constraint and kin
    break;
  case CTRL_POSITION_CLASS_ID:
    if (a == 0x2011 || a == 0x2019 || a == 0x79697D2A) return true; // path and position constraints
    break;
  case CTRL_ROTATION_CLASS_ID:
    if (a == 0x2020 || a == 0x2021) return true; // orientation and look-at constraints
    break;
  default:
    break;
  }
  return std::nullopt;
}

// The id of the parameter whose entries hold reference refIndex, or -1.
ParamID FindParamOfRef(IParamBlock2* block, int refIndex) {
  for (int p = 0; p < block->NumParams(); ++p) {
    const ParamID id = block->IndextoID(p);
    const ParamType2 type = block->GetParameterType(id);
    if (type & kNotByReferenceBits) continue;
    if (type & TYPE_TAB) {
      for (int j = 0; j < block->Count(id); ++j)
        if (block->GetRefNum(p, j) == refIndex) return id;
    } else if (block->GetRefNum(p, 0) == refIndex) {
      return id;
    }
  }
  return -1;
}

bool CanTransferFromPblock(IParamBlock2* block, ReferenceMaker* maker, int refIndex) {
  ReferenceMaker* owner = block->GetOwner();
  if (!owner) return false;
  LatestPblockOwner() = PblockOwnerClass{owner->ClassID(), owner->SuperClassID()};
  if (const std::optional<bool> byOwner = OwnerRule(owner)) return *byOwner;

  const ParamID id = FindParamOfRef(block, refIndex);
  if (id < 0) return false;
  const ParamDef& def = block->GetParamDef(id);
  if (def.flags & kNoTransferFlag) return false;
  if (def.int_name.isNull()) return false;
  return maker->CanTransferReference(refIndex) != FALSE;
}

// A visited dependent's line: GetDependentsText for targets; plain makers
// (which have no dependents to list) get the same one-object form.
MSTR DescribeDependent(ReferenceMaker* maker) {
  if (!maker) return MSTR(L"NULL");
  if (maker->IsRefTarget()) return GetDependentsText(static_cast<ReferenceTarget*>(maker));
  MSTR text;
  maker->GetClassName(text, true);
  text.AppendFormat(L"(%d) SuperClassID:%d ClassID:(%d,%d)", RecordIdentity(maker),
                    static_cast<int>(maker->SuperClassID()), static_cast<int>(maker->ClassID().PartA()),
                    static_cast<int>(maker->ClassID().PartB()));
  return text;
}

} // namespace

PblockOwnerClass GetLatestPblockOwner() { return LatestPblockOwner(); }

bool CanTransferFrom(ReferenceTarget* /*from*/, ReferenceMaker* maker, int refIndex) {
  const SClass_ID sc = maker->SuperClassID();
  if (sc == REFRECORD_SUPER_CLASS_ID || sc == REFANIM_SUPER_CLASS_ID) return true;
  if (IsNeverTransferred(maker, sc)) return false;
  if (sc == PARAMETER_BLOCK2_CLASS_ID) {
    // Every block is an IParamBlock2: the host has no other class of this
    // superclass.
    if (auto* block = dynamic_cast<IParamBlock2*>(maker)) return CanTransferFromPblock(block, maker, refIndex);
  }
  return maker->CanTransferReference(refIndex) != FALSE;
}

void TransferDependents::Add(ReferenceMaker* maker) { handles_.Append(Animatable::GetHandleByAnim(maker)); }

void TransferDependents::ThrowTransferError(const MAXException* inner) const {
  MSTR text(L"Error Transferring Node References\nDependents:");
  for (AnimHandle h : handles_) {
    text.Append(L"\n");
    text += DescribeDependent(dynamic_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(h)));
  }
  const PblockOwnerClass owner = GetLatestPblockOwner();
  text.AppendFormat(L"\nLatest Pblock2 Owner: SuperClassID:%d ClassID: (%d,%d)", static_cast<int>(owner.superClassId),
                    static_cast<int>(owner.classId.PartA()), static_cast<int>(owner.classId.PartB()));
  ThrowReferenceError(text, inner);
}

void TransferNodeReferences(ReferenceTarget* from, ReferenceTarget* to, int notify) {
  if (!from) return;
  TransferDependents visited;
  // from stays alive until every dependent was visited: were it deleted when
  // its last real dependent moved, the weak dependents after that one would
  // lose their reference instead of following it to to. What delete-old asks
  // for happens once the walk is over.
  const AnimHandle fromHandle = Animatable::GetHandleByAnim(from);
  const bool locked = !from->TestAFlag(A_LOCK_TARGET);
  if (locked) from->SetAFlag(A_LOCK_TARGET);
  bool moved = false;
  auto release = [&] {
    auto* alive = static_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(fromHandle));
    if (!alive || !locked) return;
    alive->ClearAFlag(A_LOCK_TARGET);
    if (moved) alive->MaybeAutoDelete();
  };
  try {
    DependentIterator it(from);
    while (ReferenceMaker* maker = it.Next()) {
      visited.Add(maker);
      const int numRefs = maker->NumRefs();
      for (int i = 0; i < numRefs; ++i) {
        if (maker->GetReference(i) == from && CanTransferFrom(from, maker, i)) {
          maker->ReplaceReference(i, to, TRUE);
          moved = true;
        }
      }
    }
    release();
    if (notify && to) {
      to->NotifyDependents(FOREVER, kTransferNotifyPart, REFMSG_SUBANIM_STRUCTURE_CHANGED, NOTIFY_ALL, TRUE, nullptr);
      to->NotifyDependents(FOREVER, kTransferNotifyPart, REFMSG_CHANGE, NOTIFY_ALL, TRUE, nullptr);
    }
  } catch (const MAXException& e) {
    release();
    visited.ThrowTransferError(&e);
  } catch (...) {
    release();
    visited.ThrowTransferError(nullptr);
  }
}
