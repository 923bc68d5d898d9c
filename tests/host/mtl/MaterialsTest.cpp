// Materials and maps: names and renames with undo, the standard material's
// block, the multi/sub-object material's four tables kept of one size, and
// a node's material.
#include "MtlFixture.h"
#include "mtl/BitmapTex.h"
#include "mtl/MultiMtl.h"
#include "mtl/StdMtl.h"

namespace {

// Each test drives the host's material classes directly and reads the outcome back through names,
// parameter blocks, references and message counts. A MessageLog on an object does two jobs: it
// counts what the object tells its dependents, and its reference keeps the object alive until the
// log goes out of scope. Edits that are to be undone run inside Undoable, which makes them one
// step for theHold. Where a test expects an object to be gone, it asks by a handle taken
// beforehand, never through the old pointer.
TEST_F(MtlTest, NewMaterialsAndMapsAreNumberedAndRenamesAreToldAndUndone) {
  auto* a = new StdMtl();
  auto* b = new MultiMtl(FALSE, 0);
  auto* map = new BitmapTex();
  MessageLog log(a);
  MessageLog keepB(b);
  MessageLog keepMap(map);

  // Materials count on from each other; maps count on their own.
  int na = 0, nb = 0, nm = 0;
  ASSERT_EQ(swscanf(a->GetName().data(), L"Material #%d", &na), 1);
  ASSERT_EQ(swscanf(b->GetName().data(), L"Material #%d", &nb), 1);
  ASSERT_EQ(swscanf(map->GetName().data(), L"Map #%d", &nm), 1);
  EXPECT_EQ(nb, na + 1);
  EXPECT_EQ(a->SuperClassID(), MATERIAL_CLASS_ID);
  EXPECT_EQ(map->SuperClassID(), TEXMAP_CLASS_ID);

  const MSTR original = a->GetName();
  Undoable([&] { a->SetName(L"Wood"); });
  EXPECT_EQ(a->GetName(), L"Wood");
  EXPECT_EQ(log.Count(REFMSG_NODE_NAMECHANGE), 1);

  // Set outside Undoable, so the Undo below still takes back the step that set Wood.
  a->SetName(L"Wood");
  EXPECT_EQ(log.Count(REFMSG_NODE_NAMECHANGE), 1) << "the same name is no rename";

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(a->GetName(), original);
  // The count runs on over the whole test: one for the rename, none for the repeated name, one for
  // the undo, and one more for the redo makes 3.
  EXPECT_EQ(log.Count(REFMSG_NODE_NAMECHANGE), 2) << "undo tells the dependents again";
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(a->GetName(), L"Wood");
  EXPECT_EQ(log.Count(REFMSG_NODE_NAMECHANGE), 3);
}

TEST_F(MtlTest, StandardMaterialKeepsItsValuesAndMapInItsBlock) {
  auto* mtl = new StdMtl();
  auto* map = new BitmapTex();
  MessageLog log(mtl);
  IParamBlock2* pb = mtl->GetParamBlock(0);
  ASSERT_NE(pb, nullptr);
  EXPECT_EQ(pb->GetColor(StdMtl::kDiffuse), Color(0.5f, 0.5f, 0.5f));
  EXPECT_FLOAT_EQ(pb->GetFloat(StdMtl::kOpacity), 100.0f);

  EXPECT_TRUE(pb->SetValue(StdMtl::kDiffuseMap, 0, static_cast<ReferenceTarget*>(map)));
  EXPECT_EQ(pb->GetReferenceTarget(StdMtl::kDiffuseMap), map);
  auto* other = new StdMtl();
  // The refused set leaves this material with no owner in the block, so the log holds it.
  MessageLog keepOther(other);
  EXPECT_FALSE(pb->SetValue(StdMtl::kDiffuseMap, 0, static_cast<ReferenceTarget*>(other))) << "a material is no map";
  // The log depends on the material, not on the block, so a message counted here has passed
  // through the material. Only a minimum is asked, as the number of messages is not the point.
  EXPECT_GE(log.Count(REFMSG_CHANGE), 1) << "changes of the block reach the material's dependents";
}

TEST_F(MtlTest, MultiMaterialKeepsItsFourTablesOfOneSize) {
  auto* multi = new MultiMtl(FALSE, 3);
  MessageLog log(multi);
  IParamBlock2* pb = multi->GetParamBlock(0);
  ASSERT_NE(pb, nullptr);
  const ParamID tables[] = {MultiMtl::kMaterialList, MultiMtl::kMapEnabled, MultiMtl::kNames,
                            MultiMtl::kMaterialIDList};
  // Reads the block anew at each call, in the order of tables, so one comparison shows both the
  // size and that all four agree.
  auto counts = [&] {
    std::vector<int> c;
    for (ParamID id : tables) c.push_back(pb->Count(id));
    return c;
  };

  EXPECT_EQ(counts(), (std::vector<int>{3, 3, 3, 3}));
  EXPECT_EQ(multi->NumSubs(), 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(dynamic_cast<StdMtl*>(multi->GetSubMtl(i)), nullptr);
    EXPECT_EQ(multi->SubAnim(i), multi->GetSubMtl(i));
    // Slots count from 0 but IDs from 1: slot 0 has ID 1 and slot 2 has ID 3. The displayed name
    // follows the IDs, so slot 1 reads "(2): ".
    EXPECT_EQ(pb->GetInt(MultiMtl::kMaterialIDList, 0, i), i + 1);
    EXPECT_EQ(pb->GetInt(MultiMtl::kMapEnabled, 0, i), 1);
  }
  EXPECT_EQ(multi->SubAnimName(1), MSTR(L"(2): ") + multi->GetSubMtl(1)->GetName());

  // Resizing any one table through the block resizes the others; new slots
  // are empty and numbered by their place.
  Undoable([&] { pb->SetCount(MultiMtl::kNames, 5); });
  EXPECT_EQ(counts(), (std::vector<int>{5, 5, 5, 5}));
  EXPECT_EQ(multi->GetSubMtl(4), nullptr);
  EXPECT_EQ(multi->SubAnimName(4), MSTR(L"(5): None"));
  EXPECT_EQ(pb->GetInt(MultiMtl::kMaterialIDList, 0, 4), 5);
  EXPECT_GE(log.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 1);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(counts(), (std::vector<int>{3, 3, 3, 3})) << "undo puts every table back";
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(counts(), (std::vector<int>{5, 5, 5, 5}));

  // Shrinking lets the dropped sub-materials go.
  const AnimHandle third = H(multi->GetSubMtl(2));
  // Done outside Undoable, so no undo step is recorded that could keep the dropped sub-materials
  // alive.
  multi->SetNumSubMtls(2);
  EXPECT_EQ(counts(), (std::vector<int>{2, 2, 2, 2}));
  EXPECT_FALSE(Alive(third));
  // Growing through SetNumSubMtls fills the new slots.
  multi->SetNumSubMtls(4);
  // Unlike SetCount on a table, which left slot 4 null above, this call puts a material in each
  // new slot. Slot 3 again gets its place plus one, 4, as its ID.
  EXPECT_NE(multi->GetSubMtl(3), nullptr);
  EXPECT_EQ(pb->GetInt(MultiMtl::kMaterialIDList, 0, 3), 4);
}

TEST_F(MtlTest, NodeMaterialIsToldAndUndone) {
  INode* node = MakeNode(L"Crate");
  MessageLog log(node);
  auto* wood = new StdMtl();
  auto* steel = new StdMtl();
  // Undo takes steel off the node, so the log keeps it alive. Wood gets no log on purpose: one
  // would hold it and the last handle check could not pass.
  MessageLog keepSteel(steel);
  const AnimHandle woodHandle = H(wood);

  Undoable([&] { node->SetMtl(wood); });
  EXPECT_EQ(node->GetMtl(), wood);
  EXPECT_EQ(node->GetReference(INode::MTL_REF), wood);
  // The same slot is reached three ways, by GetMtl, as a reference and as sub-anim 4, and they
  // must agree.
  EXPECT_EQ(node->SubAnim(4), wood);
  EXPECT_EQ(log.Count(REFMSG_NODE_MATERIAL_CHANGED), 1);

  node->SetMtl(wood);
  EXPECT_EQ(log.Count(REFMSG_NODE_MATERIAL_CHANGED), 1) << "the same material is no change";

  Undoable([&] { node->SetMtl(steel); });
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(node->GetMtl(), wood);
  // Setting wood, setting steel and undoing steel make 3; the second undo, back to no material,
  // makes 4.
  EXPECT_EQ(log.Count(REFMSG_NODE_MATERIAL_CHANGED), 3);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(node->GetMtl(), nullptr);
  EXPECT_EQ(log.Count(REFMSG_NODE_MATERIAL_CHANGED), 4);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(node->GetMtl(), wood);

  // A material nothing holds any more goes.
  node->SetMtl(nullptr);
  // The undo steps name wood as well as the node did, so the buffer is emptied before the handle
  // is asked.
  theHold.ClearUndoBuffer();
  EXPECT_FALSE(Alive(woodHandle));

  // The slot is asked by class: a derived material answers, a map put there
  // by reference is no material.
  auto* multi = new MultiMtl();
  node->SetMtl(multi);
  EXPECT_EQ(node->GetMtl(), multi);
  auto* map = new BitmapTex();
  // This goes round SetMtl and drops the node's reference to multi, its only holder here, so multi
  // must not be used afterwards.
  node->ReplaceReference(INode::MTL_REF, map);
  EXPECT_EQ(node->GetReference(INode::MTL_REF), map);
  EXPECT_EQ(node->GetMtl(), nullptr);
}

} // namespace
