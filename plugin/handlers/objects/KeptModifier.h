// KeptModifier: how a Modified modifier record keeps its modifier through an
// unload, a scene save and a duplicate, and re-links it after the reload.
// Shared by RefAnimMod (carrier at reference 1, ModContext in chunk 0x933)
// and RefAnimWithRefsMod (carrier after its mirrored references, chunk
// 0xD1B).
//
// The modifier is kept in one of two ways: in a carrier (a derived object of
// the record's own over an empty base object, held as one of the record's
// references) with the stack's ModContext when that has local data, or else
// with a copy of the ModContext's transform and box, owned here.
#pragma once

#include "refs/ReferenceMaker.h"

class Animatable;
class ILoad;
class ISave;
class ModContext;
class RefAnim;
struct NotifyInfo;

class KeptModifier {
public:
  using PostSaveProc = void (*)(void* param, NotifyInfo* info);

  KeptModifier() = default;
  ~KeptModifier();
  KeptModifier(const KeptModifier&) = delete;
  KeptModifier& operator=(const KeptModifier&) = delete;

  // The kept ModContext, or null; owned here.
  ModContext* Get() const { return modContext_; }
  // After the record's base collect: keeps a Modified record's modifier in
  // a carrier at reference carrierIndex of record, or in the ModContext
  // copy. With a carrier, a pre-save registers postSave (parameter record)
  // for the save's end and a duplicate lists the record among the
  // duplicated ones, whose ReleaseExtraRefs drops the carrier.
  void Collect(RefAnim& record, Animatable* root, int carrierIndex, PostSaveProc postSave);
  // The kept modifier takes the fresh one's place below root; the carrier
  // is dropped afterwards.
  void Relink(RefAnim& record, Animatable* root, int carrierIndex);
  // Chunk id with the transform as it lies in memory (52 bytes), then the
  // box (24 bytes); nothing without a kept ModContext.
  IOResult Save(ISave* isave, USHORT id) const;
  // Reads the open chunk written by Save.
  IOResult Load(ILoad* iload);
  void CopyFrom(const KeptModifier& source);

private:
  ModContext* modContext_ = nullptr;
};
