/*
 * Turns an animatable and its context into a kind code by testing class ids, interfaces,
 * references and child counts in a fixed order, where the first match wins. GetRefAnimKind sends
 * animatables that refuse copying, fixed controllers, replaceable controllers and the rest to a
 * function each. Where such a function uses a class table, the table goes first and answers -1 for
 * a class it does not name; interface queries and counts then settle the rest. No state is kept
 * between calls, so the answer depends only on the arguments and on what the host objects report.
 */
#include "records/KindClassifier.h"

#include "anim/Control.h"
#include "handlers/objects/Pblock2OwnerKind.h"
#include "handlers/rigs/IsCATControl.h"
#include "params/IParamBlock2.h"
#include "plugins/ParticleFlow.h"
#include "records/AnimPath.h"
#include "refs/ReferenceTarget.h"
#include "scene/INode.h"

#include <initializer_list>

namespace {

using IDs = std::initializer_list<Class_ID>;

constexpr Interface_ID kListControlInterface(0x444E7687, 0x722E6E36);
constexpr Interface_ID kLayerControlInterface(0x434D7627, 0xA25E6E26);
constexpr Interface_ID kRefsControlInterface(0x25CE0F5C, 0x6C303D2F);
constexpr Interface_ID kRealWorldMapSizeInterface(0x09FF44EF, 0x6C050704);
constexpr Interface_ID kPFTestInterface(0x74F93D02, 0x1EB34500);

bool IsOneOf(const Class_ID& id, IDs ids) {
  // Unrolled, the compares are against constants: a loop copied the list to
  // the stack first.
#pragma GCC unroll 16
  for (const Class_ID& c : ids)
    if (c == id) return true;
  return false;
}

// kind when id's second part is partB, else -1: the rows that decide by
// class alone switch on the first part (the compiler searches a switch by
// halves, where a chain of compares made every class none of them names pay
// for all) and check the second in each case.
RefAnimKind WhenPartB(const Class_ID& id, ULONG partB, RefAnimKind kind) { return id.PartB() == partB ? kind : -1; }

bool IsNode(Animatable* anim) { return anim != nullptr && anim->SuperClassID() == BASENODE_CLASS_ID; }

// Null never matches, so callers may pass a missing context or block owner without a test of their
// own.
bool HasClass(Animatable* anim, const Class_ID& id) { return anim != nullptr && anim->ClassID() == id; }

// Both a reference maker and a reference target.
bool IsReferenceTarget(Animatable* anim) {
  // IsRefMaker has to come before the cast: static_cast checks nothing at run time, and
  // IsRefTarget may only be called on a real reference maker.
  return anim != nullptr && anim->IsRefMaker() && static_cast<ReferenceMaker*>(anim)->IsRefTarget();
}

// The number of path children of the animatable being classified: the count
// a walk made before it asked (known, when not negative), else counted now.
// A row reads it at most once, so nothing keeps it.
int PathSubsOf(Animatable* anim, Animatable* context, int known) {
  // A known count of 0 is used as it stands; only a negative one, such as the default -1, makes
  // NumPathSubs run.
  return known >= 0 ? known : NumPathSubs(anim, context, -1);
}

// The last rule of several rows: a record of its own for an animatable with
// children of interest, otherwise one that keeps its references or a generic
// one.
RefAnimKind FinalRule(Animatable* anim, Animatable* context, int pathSubs) {
  // Two or more path children give 0, a code without KindFlagCreate. With one child or none, any
  // set reference gives 0x30009 and no set reference gives KindGeneric (0x10001). The material and
  // texture map rows follow the same pattern but have their own code for the first case.
  if (PathSubsOf(anim, context, pathSubs) > 1) return 0;
  return HasAnyReference(anim) ? 0x30009 : KindGeneric;
}

// Placeholders, the helper object and other animatables that refuse to be
// copied.
RefAnimKind ClassifyUncopyable(Animatable* anim, Animatable* context, SClass_ID sc, const Class_ID& id) {
  // Controller rows. A controller that matches none of them is not finished: it runs on through
  // the superclass tests below and normally ends at KindDescendOnly.
  if (HasInterface4112(anim)) {
    // One class in each of three superclasses, and the context decides: a parameter block 2 whose
    // owner has the class IsPblock2OfClass looks for gives 0x3000C, while any other context, null
    // included, gives 0.
    if ((sc == CTRL_FLOAT_CLASS_ID && id == Class_ID(0x72930021, 0x06951211)) ||
        (sc == 0x9005 && id == Class_ID(0x69F672C0, 0x27927AFA)) ||
        (sc == CTRL_ROTATION_CLASS_ID && id == Class_ID(0x19357028, 0x428C5294)))
      return IsPblock2OfClass(context) ? 0x3000C : 0;
    if (sc == CTRL_MATRIX3_CLASS_ID) {
      if (id == Class_ID(0x9156, 0)) return 0x1000E;
      if (id == Class_ID(0x9154, 0)) return 0x30039;
      // Stands before the two class tests that follow, so a CAT controller directly below a node
      // gets 0xB0033 even if its class is one of theirs. Below any other context it goes on to
      // those tests.
      if (IsCATControl(anim) && IsNode(context)) return 0xB0033;
      if (id == Class_ID(0x32FB4637, 0x65FD482B)) return 0x30031;
      // 0xE0034 is 0x80000 + 0x40000 + 0x20000 + 0x34: the descend and replacement flags are set
      // but KindFlagCreate (0x10000) is not, so code that tests for that flag alone will not take
      // it for an ordinary record kind.
      if (id == Class_ID(0xBE380A31, 0x310DC9E4)) return KindIKController;
    }
    // The order matters for a controller that answers both interfaces: it gets 0xB0030, which adds
    // KindFlagNested to the create and descend flags that 0x30009 has.
    if (anim->GetInterface(kLayerControlInterface) != nullptr) return 0xB0030;
    if (anim->GetInterface(kRefsControlInterface) != nullptr) return 0x30009;
  }
  if (sc == GEOMOBJECT_CLASS_ID && id == Class_ID(0x50320C9A, 0)) return 0x30016;
  if (sc == HELPER_CLASS_ID) {
    if (id == Class_ID(0x74F93B03, 0x1EB34300)) return 0x30017;
    // dynamic_cast gives null for a null context or one that is no node, so the particle test is
    // skipped and the helper falls to KindDescendOnly. The same holds when GetPFObject finds
    // nothing or the test interface is absent. 0x230037 contains KindFlagNoCreate, so the record
    // can come from a walk but not from a replacement.
    auto* node = dynamic_cast<INode*>(context);
    if (node != nullptr && IPFActionList::IsTest(node)) {
      Object* pf = GetPFObject(dynamic_cast<Object*>(anim));
      if (pf != nullptr && pf->GetInterface(kPFTestInterface) != nullptr) return 0x230037;
    }
  }
  if (sc == CUST_ATTRIB_CLASS_ID) return 0x30007;
  // There is no generic fallback here, unlike in FinalRule: an unlisted animatable that refuses
  // copying gets no record, only a walk through its children.
  return KindDescendOnly;
}

// For controllers that can be copied but report that they are not replaceable. Only the transform
// superclass has rows; fixed controllers of the other families are KindDescendOnly. The first two
// rows need a node as context, and the CAT test outranks the class test. The IK class here is a
// different one from that in ClassifyUncopyable.
RefAnimKind ClassifyFixedController(Animatable* anim, Animatable* context, SClass_ID sc, const Class_ID& id) {
  if (sc == CTRL_MATRIX3_CLASS_ID) {
    if (IsNode(context)) {
      if (IsCATControl(anim)) return 0xB0033;
      if (id == Class_ID(0x022D5030, 0x4344191C)) return 0x3002B;
    }
    if (id == Class_ID(0x0E6F5815, 0x717F99A4)) return KindIKController;
  }
  return KindDescendOnly;
}

// The rows of the replaceable controller families that decide by class
// alone, or -1.
RefAnimKind FloatControllerKindByClass(const Class_ID& id) {
  // Both parts of the id must match: (0x717D7D1F, 0x124C173B) gives 0x30024, while the same first
  // part with another second part gives -1 and leaves the controller to the list and reference
  // rules of ClassifyReplaceableController. A class added here needs a first part no other case
  // uses, or a case that checks several second parts.
  switch (id.PartA()) {
  case 0xFF5826DB: return WhenPartB(id, 0, 0x30009);
  case 0x717D7D1F: return WhenPartB(id, 0x124C173B, 0x30024);
  case 0x87A6DF24: return WhenPartB(id, 0, 0x30006);
  case 0x17127E3E: return WhenPartB(id, 0, 0x3000C);
  case 0x742D30AC: return WhenPartB(id, 0x37984F09, KindDescendOnly);
  case 0x43BF76AC: return WhenPartB(id, 0x60AB5707, KindDescendOnly);
  case 0x4CEB45BD: return WhenPartB(id, 0x0B9C062E, KindDescendOnly);
  case 0x507514E5: return WhenPartB(id, 0x30B07FAD, KindDescendOnly);
  case 0x0EC62904: return WhenPartB(id, 0x185A28DC, KindDescendOnly);
  case 0x453F7278: return WhenPartB(id, 0x4B8E1DFD, KindDescendOnly);
  case 0x74B50FD8: return WhenPartB(id, 0x07AD665E, KindDescendOnly);
  case 0x04A420B7: return WhenPartB(id, 0x7A142AEE, KindDescendOnly);
  case 0x0B5E496B: return WhenPartB(id, 0x15363635, KindDescendOnly);
  case 0x46606ABF: return WhenPartB(id, 0x002D3676, KindDescendOnly);
  case 0x40534BDC: return WhenPartB(id, 0x3AE34B58, KindDescendOnly);
  case 0x265E07A8: return WhenPartB(id, 0x0D281541, KindDescendOnly);
  case 0x2A234435: return WhenPartB(id, 0x750465F5, KindDescendOnly);
  case 0x63785366: return WhenPartB(id, 0x6D970288, KindDescendOnly);
  case 0x18E02664: return WhenPartB(id, 0x21D309C3, KindDescendOnly);
  case 0x094E2D9C: return WhenPartB(id, 0x02C702B5, KindDescendOnly);
  case 0x7FA7544B: return WhenPartB(id, 0x711A51EA, KindIgnore);
  case 0x7C125BF5: return WhenPartB(id, 0x3A880ECE, KindIgnore);
  default: return -1;
  }
}

RefAnimKind PositionControllerKindByClass(const Class_ID& id) {
  // The first row's id differs from the one tested under superclass 0x9005 only in its second
  // part, 0xFFEE238A against 0xFEEE238B, so the two are easily mixed up when rows are edited.
  switch (id.PartA()) {
  case 0x118F7E02: return WhenPartB(id, 0xFFEE238A, 0x3000C);
  case 0x2019: return WhenPartB(id, 0, 0x3001F);
  case 0x2011: return WhenPartB(id, 0, 0x3001F);
  case 0x7AC5CAE4: return WhenPartB(id, 0x904A56B3, 0x30024);
  case 0x87A6DF25: return WhenPartB(id, 0, 0x30006);
  case 0xE8334011: return WhenPartB(id, 0xAEB330C8, 0x30009);
  case 0xFF8826DE: return WhenPartB(id, 0, 0x30009);
  case 0x79697D2A: return WhenPartB(id, 0xF2B8A1C8, 0x30009);
  default: return -1;
  }
}

RefAnimKind RotationControllerKindByClass(const Class_ID& id) {
  switch (id.PartA()) {
  case 0x2012: return WhenPartB(id, 0, 0x30026);
  case 0x2020: return WhenPartB(id, 0, 0x3001F);
  case 0x2021: return WhenPartB(id, 0, 0x3001F);
  case 0x2A8734EB: return WhenPartB(id, 0x57F47DA6, 0x30024);
  case 0x87A6DF27: return WhenPartB(id, 0, 0x30006);
  case 0x67A81CF9: return WhenPartB(id, 0x79C62151, KindIgnore);
  case 0x1D1A667C: return WhenPartB(id, 0x206521F1, KindIgnore);
  case 0xFF7826DF: return WhenPartB(id, 0, 0x30009);
  default: return -1;
  }
}

RefAnimKind ScaleControllerKindByClass(const Class_ID& id) {
  switch (id.PartA()) {
  case 0x118F7C01: return WhenPartB(id, 0xFEEE238B, 0x3000C);
  case 0x13C4451C: return WhenPartB(id, 0x2CCB3388, 0x30024);
  case 0x87A6DF28: return WhenPartB(id, 0, 0x30006);
  case 0xFF6826DA: return WhenPartB(id, 0, 0x30009);
  default: return -1;
  }
}

// The rows of a replaceable controller's superclass; -1 when none decides.
RefAnimKind ClassifyControllerClass(Animatable* anim, Animatable* context, SClass_ID sc, const Class_ID& id) {
  switch (sc) {
  case CTRL_FLOAT_CLASS_ID: return FloatControllerKindByClass(id);
  case 0x9005:
    // Here the third sub-animatable decides, and NumSubs() > 2 makes index 2 valid before it is
    // read. If that child is null or of another class, the tests below do not name this id either,
    // so the result is -1 and the general controller rules apply. The child classes listed are all
    // in the float table too.
    if (id == Class_ID(0x118F7E02, 0xFEEE238B) && anim->NumSubs() > 2) {
      Animatable* sub = anim->SubAnim(2);
      if (sub != nullptr &&
          IsOneOf(sub->ClassID(), {{0x0EC62904, 0x185A28DC}, {0x74B50FD8, 0x07AD665E}, {0x04A420B7, 0x7A142AEE},
                                   {0x40534BDC, 0x3AE34B58}, {0x2A234435, 0x750465F5}, {0x63785366, 0x6D970288},
                                   {0x7FA7544B, 0x711A51EA}}))
        return KindDescendOnly;
    }
    if (id == Class_ID(0x19080908, 0x3B617839)) return 0x30024;
    if (id == Class_ID(0x87A6DF26, 0)) return 0x30006;
    if (id == Class_ID(0x275C1AC1, 0x08B45EE2)) return KindDescendOnly;
    if (id == Class_ID(0xFF4826DC, 0)) return 0x30009;
    return -1;
  case CTRL_MATRIX3_CLASS_ID:
    // The context only turns the answer for one owner class. A null context counts as not matching
    // and gives 0x30027.
    if (id == Class_ID(0x2005, 0)) return HasClass(context, Class_ID(0x18D026A1, 0x347D1CF3)) ? KindDescendOnly : 0x30027;
    if (id == Class_ID(0x873FE764, 0xAABE8601)) return 0x3000D;
    if (id == Class_ID(0x2006, 0)) return 0x30006;
    if (id == Class_ID(0x32FB4637, 0x65FD482B)) return 0x30031;
    if (IsOneOf(id, {{0x1EDD686D, 0x45A56EB3}, {0x2DE70807, 0x3973713A}})) return KindIgnore;
    if (id == Class_ID(0x6E341CBA, 0x6F9C52CA)) return 0x3000C;
    // The node condition is part of the match: below anything else this class yields -1 and is
    // judged like an unlisted controller.
    if (id == Class_ID(0x615B56E4, 0x5F0E6032) && IsNode(context)) return 0x3003B;
    return -1;
  case CTRL_POSITION_CLASS_ID: return PositionControllerKindByClass(id);
  case CTRL_ROTATION_CLASS_ID: return RotationControllerKindByClass(id);
  case CTRL_SCALE_CLASS_ID: return ScaleControllerKindByClass(id);
  default: return -1;
  }
}

// listController: whether anim is a list controller. pathSubs as for
// GetRefAnimKind.
RefAnimKind ClassifyReplaceableController(Animatable* anim, Animatable* context, SClass_ID sc, const Class_ID& id,
                                          bool listController, int pathSubs) {
  // A class row outranks the list rule, so a list controller whose class is named gets its class
  // code and not 0x30008. The child count is left to the end because PathSubsOf may have to count.
  const RefAnimKind byClass = ClassifyControllerClass(anim, context, sc, id);
  if (byClass >= 0) return byClass;
  if (listController) return 0x30008;
  // Differs from FinalRule for two or more children: a reference target still gets a record
  // (0x30009), and only other animatables get 0.
  if (PathSubsOf(anim, context, pathSubs) > 1) return IsReferenceTarget(anim) ? 0x30009 : 0;
  return HasAnyReference(anim) ? 0x30009 : KindGeneric;
}

// The geometry rows that decide by class alone, or -1.
RefAnimKind GeomObjectKindByClass(const Class_ID& id) {
  // Three rows answer 0, which is a decision and not a miss: (0x9125, 0) gives 0 and ends the
  // search. A class that should go on to the interface test must give -1 instead.
  switch (id.PartA()) {
  case 0x1BF8338D: return WhenPartB(id, 0x192F6098, 0x90010);
  case 0xE44F10B3: return WhenPartB(id, 0, 0x90010);
  case 0x1030: return WhenPartB(id, 0, 0x90010);
  case 0x76A11646: return WhenPartB(id, 0x12A822FB, 0x90010);
  case 0x87D987F4: return WhenPartB(id, 0xBE7C7E52, 0x90010);
  case 0x28BF6E8D: return WhenPartB(id, 0x2ECCA840, 0x3000C);
  case 0x2A730CDB: return WhenPartB(id, 0x746B394F, 0x3000C);
  case 0x2A723864: return WhenPartB(id, 0x7F603F64, 0x3000C);
  case 0x7DEE4CF0: return WhenPartB(id, 0x50E728B9, 0x3000C);
  case 0xA4E83C21: return WhenPartB(id, 0x5F7B092D, 0x3000C);
  case 0x3F2A6C11: return WhenPartB(id, 0x1B7E40D5, 0x3000C);
  case 0x9125: return WhenPartB(id, 0, 0);
  case 0x2E6A0C09: return WhenPartB(id, 0x43D5C9C0, 0);
  case 0x73DC4833: return WhenPartB(id, 0x65C93CAA, 0);
  case 0x7BC209AF: return WhenPartB(id, 0x01BBAC5F, 0x3002D);
  case 0x5C2417BD: return WhenPartB(id, 0x44050964, 0x30006);
  case 0x42567B96: return WhenPartB(id, 0x4E9C1AED, 0x30006);
  case 0x6A877C03: return WhenPartB(id, 0x67947186, 0x30006);
  case 0x31CEA620: return WhenPartB(id, 0x2257F993, 0x30006);
  case 0x1D121A84: return WhenPartB(id, 0x64994009, 0x30006);
  case 0x10B0: return WhenPartB(id, 0, 0x30006);
  case 0x367E33EF: return WhenPartB(id, 0x07C0670C, 0x30006);
  case 0x51DB4F2F: return WhenPartB(id, 0x1C596B1A, 0x30006);
  case 0x1AB13757: return WhenPartB(id, 0x12365B98, 0x30006);
  case 0x6C3600A5: return WhenPartB(id, 0x11634EB8, 0x3002E);
  case 0x74F93B02: return WhenPartB(id, 0x1EB34300, KindIgnore);
  case 0x79FE41C2: return WhenPartB(id, 0x1D7B4FB1, 0x3003A);
  case 0x39712DEF: return WhenPartB(id, 0x10A72959, 0x30038);
  default: return -1;
  }
}

RefAnimKind ClassifyGeomObject(Animatable* anim, const Class_ID& id) {
  const RefAnimKind byClass = GeomObjectKindByClass(id);
  // Has to be >= 0, not a test for nonzero, or the rows that answer 0 would fall through to the
  // rules below.
  if (byClass >= 0) return byClass;
  if (anim->GetInterface(kRealWorldMapSizeInterface) != nullptr) return 0x30028;
  return IsReferenceTarget(anim) ? 0x30009 : 0;
}

// The object-space modifier rows that decide by class alone, or -1.
RefAnimKind ObjectModifierKindByClass(const Class_ID& id) {
  // 0x10012 has KindFlagCreate without KindFlagDescend, so a walk goes no further than child 0
  // below those modifiers. The 0x3.... codes and 0xB0035 have both flags.
  switch (id.PartA()) {
  case 0x79AA6E1D: return WhenPartB(id, 0x71A075B7, 0x10012);
  case 0x4DBE3132: return WhenPartB(id, 0x614357B9, 0x10012);
  case 0x60: return WhenPartB(id, 0, 0x10012);
  case 0x02DF2E3A: return WhenPartB(id, 0x72BA4E1F, 0x10012);
  case 0x7CE5206B: return WhenPartB(id, 0x31181505, 0x10012);
  case 0x19592732: return WhenPartB(id, 0x03407A7A, 0x10012);
  case 0x73D8FF93: return WhenPartB(id, 0, 0x10012);
  case 0x53446: return WhenPartB(id, 0x7145, 0x10012);
  case 0x98F37A63: return WhenPartB(id, 0x3FFE9BCA, 0x10012);
  case 0x8AB36CC5: return WhenPartB(id, 0x82D7FE74, 0x10012);
  // These ids share a first part, and a switch accepts a case value only once, so this case
  // compares the second parts itself: (0x21325596, 0x2CD10BD9) gives 0x10012, (0x21325596, 1)
  // gives -1.
  case 0x21325596:
    return id.PartB() == 0x2CD10BD8 || id.PartB() == 0x2CD10BD9 || id.PartB() == 0x2CD10BD0 ? 0x10012 : -1;
  case 0x70: return WhenPartB(id, 0, 0x10012);
  case 0x4AA52AE3: return WhenPartB(id, 0x35CA1CDE, 0x10012);
  case 0x50: return WhenPartB(id, 0, 0x10012);
  case 0x0095C723: return WhenPartB(id, 0x15666, 0x30018);
  case 0x17BB6854: return WhenPartB(id, 0xA5CBA2A3, 0x30019);
  case 0xC4D33: return WhenPartB(id, 0, 0x3001D);
  case 0x67C1CD47: return WhenPartB(id, 0x7782F878, 0x3001E);
  case 0x0EE23DE9: return WhenPartB(id, 0xFA432946, 0x3001E);
  case 0x7A4202D0: return WhenPartB(id, 0x11961722, 0x30025);
  case 0x270F1FE3: return WhenPartB(id, 0x03B14999, 0x3000C);
  case 0xE11: return WhenPartB(id, 0, 0xB0035);
  case 0x100: return WhenPartB(id, 0, 0x30015);
  default: return -1;
  }
}

RefAnimKind ClassifyObjectModifier(Animatable* anim, const Class_ID& id) {
  const RefAnimKind byClass = ObjectModifierKindByClass(id);
  if (byClass >= 0) return byClass;
  // A leaf is settled by its references alone and is never asked for the map size interface; only
  // a modifier that is no leaf can get 0x30028.
  if (IsLeafAnim(anim)) return HasAnyReference(anim) ? 0x30015 : 0x30014;
  return anim->GetInterface(kRealWorldMapSizeInterface) != nullptr ? 0x30028 : 0x30015;
}

// A parameter block 2 by the object that owns it.
RefAnimKind ClassifyPblock2(Animatable* context) {
  // Must come first, since the next lines read the context's class.
  if (context == nullptr) return Pblock2OwnerKind(nullptr);
  const SClass_ID sc = context->SuperClassID();
  const Class_ID id = context->ClassID();
  // The cases break instead of returning when no id matches, so an unnamed owner of any superclass
  // still reaches the list controller test and Pblock2OwnerKind at the end. 0x230029 and 0x23002A
  // carry KindFlagNoCreate (0x200000): a walk may make these records, a replacement may not.
  // 0x30036 lacks that flag.
  switch (sc) {
  case CUST_ATTRIB_CLASS_ID: return 0x230029;
  case GEOMOBJECT_CLASS_ID:
    if (IsOneOf(id, {{0x7BC209AF, 0x01BBAC5F}, {0x6C3600A5, 0x11634EB8}, {0x74F93B03, 0x1EB34300}})) return 0x23002A;
    if (IsOneOf(id, {{0x79FE41C2, 0x1D7B4FB1}, {0x39712DEF, 0x10A72959}})) return 0x230029;
    break;
  case LIGHT_CLASS_ID:
    if (IsOneOf(id, {{0x2EAF2F07, 0x7EC44F31}, {0x3C5575A1, 0x5FD602DF}})) return 0x30036;
    break;
  case HELPER_CLASS_ID:
    if (id == Class_ID(0x74F93B03, 0x1EB34300)) return 0x23002A;
    break;
  case REF_TARGET_CLASS_ID:
    if (IsOneOf(id, {{0x6E4253A3, 0x7FFA3373}, {0x1D473A0E, 0x3B151C9D}, {0x0BC975DD, 0x6E1A1AE5}}))
      return KindDescendOnly;
    break;
  case OSM_CLASS_ID:
    if (id == Class_ID(0xE11, 0)) return 0x23002A;
    break;
  case CTRL_FLOAT_CLASS_ID:
    if (id == Class_ID(0x17127E3E, 0)) return 0x230004;
    // Not a copy of the float controller table: (0x742D30AC, 0x37984F09) is KindDescendOnly there
    // but absent here, so its block goes on to the last line. In the other direction, (0x7C125BF5,
    // 0x3A880ECE) is KindIgnore as a controller, yet its block is KindDescendOnly. A class added
    // to one list has to be considered for the other.
    if (IsOneOf(id, {{0x4CEB45BD, 0x0B9C062E}, {0x0EC62904, 0x185A28DC}, {0x74B50FD8, 0x07AD665E},
                     {0x7C125BF5, 0x3A880ECE}, {0x04A420B7, 0x7A142AEE}, {0x0B5E496B, 0x15363635},
                     {0x46606ABF, 0x002D3676}, {0x40534BDC, 0x3AE34B58}, {0x7FA7544B, 0x711A51EA},
                     {0x265E07A8, 0x0D281541}, {0x2A234435, 0x750465F5}, {0x63785366, 0x6D970288},
                     {0x18E02664, 0x21D309C3}}))
      return KindDescendOnly;
    break;
  case 0x9005:
    if (id == Class_ID(0x275C1AC1, 0x08B45EE2)) return KindDescendOnly;
    break;
  case CTRL_MATRIX3_CLASS_ID:
    if (IsOneOf(id, {{0x1EDD686D, 0x45A56EB3}, {0x2DE70807, 0x3973713A}, {0x542E413E, 0x08241AA2},
                     {0x485A734C, 0x795557CC}, {0x1ADF2684, 0x2E3B60D2}}))
      return KindDescendOnly;
    break;
  case CTRL_ROTATION_CLASS_ID:
    if (IsOneOf(id, {{0x67A81CF9, 0x79C62151}, {0x1D1A667C, 0x206521F1}})) return KindDescendOnly;
    break;
  default: break;
  }
  // MayBeListController goes first to spare owners such as geometry or modifiers the interface
  // query. A list controller that no case above named gets 0x23002A before the general owner rule
  // is asked.
  return MayBeListController(sc) && IsListController(context) ? 0x23002A : Pblock2OwnerKind(sc, id);
}

// pathSubs as for GetRefAnimKind: only the rows that read the count make it.
RefAnimKind ClassifyObject(Animatable* anim, Animatable* context, SClass_ID sc, const Class_ID& id, int pathSubs) {
  // Takes whatever is no controller by the query in GetRefAnimKind. The superclass is decided
  // first, so equal class ids in different superclasses may have different codes: (0x100, 0) is
  // 0x30015 as an object modifier but 0x30009 in the default case.
  switch (sc) {
  // 0x44000B contains KindFlagCreateOnReplace but neither KindFlagCreate nor KindFlagDescend.
  case BASENODE_CLASS_ID: return 0x44000B;
  // Directly below a node a derived object is only passed through, even on a replacement; below
  // anything else, null included, it gets 0xB002F.
  case GEN_DERIVOB_CLASS_ID: return IsNode(context) ? KindDescendNoCreate : 0xB002F;
  case PARAMETER_BLOCK_CLASS_ID: return 0x30003;
  case GEOMOBJECT_CLASS_ID: return ClassifyGeomObject(anim, id);
  case CAMERA_CLASS_ID: return 0xB002C;
  case LIGHT_CLASS_ID: return id == Class_ID(0x27D93542, 0x76F965B2) ? KindGeneric : 0xB0011;
  case SHAPE_CLASS_ID:
    if (IsOneOf(id, {{0x76A11646, 0x12A822FB}, {0x1040, 0}})) return 0x90010;
    if (id == Class_ID(0x1993, 0)) return 0x3001C;
    if (id == Class_ID(0x6B963D5F, 0x6E243528)) return 0x3002D;
    return 0x30028;
  case HELPER_CLASS_ID:
    if (IsOneOf(id, {{0x74F93B07, 0x1EB34300}, {0x74F93B01, 0x1EB34300}})) return KindIgnore;
    if (IsOneOf(id, {{0x2013, 0}, {0x876234, 0}})) return 0x3000C;
    if (id == Class_ID(0x6E34B493, 0xE3C48E41)) return 0x90032;
    return IsReferenceTarget(anim) ? 0x30009 : 0;
  case SYSTEM_CLASS_ID: return id == Class_ID(0x92AAB38C, 0) ? 0x30031 : FinalRule(anim, context, pathSubs);
  case PARAMETER_BLOCK2_CLASS_ID: return ClassifyPblock2(context);
  case REF_MAKER_CLASS_ID:
    // 0x110013 is KindFlagForceApply + KindFlagCreate + 0x13, so the new record is applied even
    // where replacement is refused, and the walk does not go through all children.
    if (IsOneOf(id, {{0x4096218C, 0x1BB8133C}, {0x4DDC1551, 0x118452EB}})) return 0x110013;
    if (id == Class_ID(0x5DDB3626, 0x23B708DB)) return KindDescendOnly;
    if (id == Class_ID(0x5F2D3A0A, 0x4BE75269)) return 0x30009;
    if (id == Class_ID(0x14585773, 0x483A7DCF)) return KindIgnore;
    return FinalRule(anim, context, pathSubs);
  case REF_TARGET_CLASS_ID:
    return id == Class_ID(0x46D56AA8, 0x1A0703D4) ? KindGeneric : FinalRule(anim, context, pathSubs);
  case OSM_CLASS_ID: return ClassifyObjectModifier(anim, id);
  case WSM_CLASS_ID:
    if (id == Class_ID(0x370F1FE3, 0x03B14999)) return 0x3000C;
    // The same leaf rule as for object-space modifiers, but the others get 0x30015 without the map
    // size query.
    if (IsLeafAnim(anim)) return HasAnyReference(anim) ? 0x30015 : 0x30014;
    return 0x30015;
  case WSM_OBJECT_CLASS_ID:
    if (IsOneOf(id, {{0x67EA40B3, 0xFE7A30C4}, {0xFA4700BE, 0xBBE85051}})) return 0x90010;
    return IsReferenceTarget(anim) ? 0x30009 : 0;
  case MATERIAL_CLASS_ID:
    if (id == Class_ID(0x200, 0)) return 0x30020;
    if (id == Class_ID(0x4B9937E0, 0x3A1C3DA4)) return 0x30009;
    if (id == Class_ID(0x272C0D4B, 0x432A414B)) return 0x30031;
    // Two or more path children give a material a record kind of its own, where FinalRule would
    // answer 0. Texture maps do the same with 0x3001B.
    if (PathSubsOf(anim, context, pathSubs) > 1) return 0x3001A;
    return HasAnyReference(anim) ? 0x30009 : KindGeneric;
  case TEXMAP_CLASS_ID:
    if (id == Class_ID(0x4C693CD7, 0x05FC76AC)) return KindGeneric;
    if (id == Class_ID(0x6EC3730C, 0)) return 0x30009;
    if (PathSubsOf(anim, context, pathSubs) > 1) return 0x3001B;
    return HasAnyReference(anim) ? 0x30009 : KindGeneric;
  default:
    if (id == Class_ID(0x1200, 0)) return KindIgnore;
    if (id == Class_ID(0x100, 0)) return 0x30009;
    return FinalRule(anim, context, pathSubs);
  }
}

} // namespace

RefAnimKind GetRefAnimKind(Animatable* anim, Animatable* context, int pathSubs) {
  // -1 fills the table index, which classification does not read. The child count is handed on
  // unchanged, so a negative one still means not counted.
  return GetRefAnimKind(PathParent(anim, context, -1), pathSubs);
}

RefAnimKind GetRefAnimKind(const PathParent& met, int pathSubs) {
  Animatable* anim = met.anim;
  // Comes before CanCopyAnim, which is called through the pointer.
  if (anim == nullptr) return 0;
  // met's other members are read where a row needs them, after the calls
  // before it: held from the start, they cost every answer register saves.
  if (!anim->CanCopyAnim()) return ClassifyUncopyable(anim, met.context, met.superClass, met.classId);
  // Tested after the copy check, so an animatable of this class that refuses copying takes its
  // answer from ClassifyUncopyable instead.
  if (met.classId == Class_ID(0xFFFFFFFF, 0)) return KindIgnore;
  // The controller interface (0x1010) is asked once for both of its rules,
  // and only of the families a controller belongs to (MayBeListController):
  // the objects, modifiers and parameter blocks a walk meets are not.
  auto* control =
      MayBeListController(met.superClass) ? static_cast<Control*>(anim->GetInterface(I_CONTROL)) : nullptr;
  // A null control means either a family that was not asked or one that did not answer, and both
  // go on to ClassifyObject. IsReplaceable then separates the fixed controllers. Whether it is a
  // list controller is taken from met, which saves another interface query.
  if (control) {
    if (!control->IsReplaceable()) return ClassifyFixedController(anim, met.context, met.superClass, met.classId);
    return ClassifyReplaceableController(anim, met.context, met.superClass, met.classId, met.listController,
                                         pathSubs);
  }
  return ClassifyObject(anim, met.context, met.superClass, met.classId, pathSubs);
}

BOOL HasAnyReference(Animatable* anim) {
  auto* maker = anim != nullptr && anim->IsRefMaker() ? static_cast<ReferenceMaker*>(anim) : nullptr;
  if (maker == nullptr) return FALSE;
  const int n = maker->NumRefs();
  // Empty slots are passed over and the first set one ends the search. An animatable with no
  // slots, or with only empty ones, gives FALSE.
  for (int i = 0; i < n; ++i)
    if (maker->GetReference(i) != nullptr) return TRUE;
  return FALSE;
}

BOOL HasInterface4112(Animatable* anim) {
  // The name carries the id in decimal: 0x1010 is 4096 + 16 = 4112. Likewise 0x1090 is 4096 + 144
  // = 4240 in the next function.
  return (anim != nullptr && anim->GetInterface(ULONG(0x1010)) != nullptr) ? TRUE : FALSE;
}

BOOL HasInterface4240(Animatable* anim) {
  return (anim != nullptr && anim->GetInterface(ULONG(0x1090)) != nullptr) ? TRUE : FALSE;
}

BOOL IsPblock2OfClass(Animatable* context) {
  // The superclass test turns away other contexts before the costlier dynamic_cast. A block
  // without an owner gives FALSE through HasClass.
  if (context == nullptr || context->SuperClassID() != PARAMETER_BLOCK2_CLASS_ID) return FALSE;
  auto* block = dynamic_cast<IParamBlock2*>(context);
  if (block == nullptr) return FALSE;
  return HasClass(block->GetOwner(), Class_ID(0x848361CB, 0x913CC083)) ? TRUE : FALSE;
}

BOOL IsListController(Animatable* anim) {
  return (anim != nullptr && anim->GetInterface(kListControlInterface) != nullptr) ? TRUE : FALSE;
}

BOOL IsScalarParamType(int type) {
  switch (type) {
  case 0: case 1: case 4: case 5: case 6: case 7: case 11: case 12: case 13: case 19: return TRUE;
  default: return FALSE;
  }
}

BOOL IsSupportedLightClass(Animatable* object) {
  if (object == nullptr) return FALSE;
  const Class_ID id = object->ClassID();
  // Both bounds belong to the range: (0x1015, 0) passes, while (0x1016, 0) or (0x1012, 1) goes on
  // to the two listed ids and gives FALSE.
  if (id.PartB() == 0 && id.PartA() >= 0x1011 && id.PartA() <= 0x1015) return TRUE;
  return IsOneOf(id, {{0x32375FCC, 0x0B025CF0}, {0x658D4F97, 0x72CD4259}}) ? TRUE : FALSE;
}

BOOL IsTrackedModifierClass(Animatable* modifier) {
  if (modifier == nullptr) return FALSE;
  // The same ids have rows in ObjectModifierKindByClass, where (0xE11, 0) gives 0xB0035 and the
  // other two 0x3001E. The lists are separate, so a change to one does not reach the other.
  return IsOneOf(modifier->ClassID(), {{0xE11, 0}, {0x67C1CD47, 0x7782F878}, {0x0EE23DE9, 0xFA432946}}) ? TRUE : FALSE;
}
