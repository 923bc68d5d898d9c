/*
 * Puts each scene test between two resets of the one shared scene and keeps a log of what the
 * scene broadcasts meanwhile. Setup resets first and registers afterwards, so the log starts
 * empty; teardown unregisters, cancels open holds and resets again. The helpers make named nodes
 * and compare transforms.
 */
#include "SceneFixture.h"

#include <cmath>

namespace {

constexpr int kWatched[] = {NOTIFY_NODE_LINKED, NOTIFY_NODE_CREATED, NOTIFY_SCENE_ADDED_NODE,
                            NOTIFY_SCENE_PRE_DELETED_NODE, NOTIFY_SCENE_POST_DELETED_NODE, NOTIFY_NODE_RENAMED};

} // namespace

void SceneTest::SetUp() {
  ip->ResetScene();
  for (int code : kWatched) RegisterNotification(&SceneTest::Record, this, code);
}

void SceneTest::TearDown() {
  // The same function, object and code as at registration, so no broadcast reaches a fixture that
  // is gone.
  for (int code : kWatched) UnRegisterNotification(&SceneTest::Record, this, code);
  while (theHold.NestingLevel() > 0) theHold.Cancel();
  ip->ResetScene();
  EXPECT_EQ(Root()->NumberOfChildren(), 0);
}

void SceneTest::Record(void* param, NotifyInfo* info) {
  static_cast<SceneTest*>(param)->broadcasts.push_back({info->intcode, info->callParam});
}

INode* SceneTest::MakeNode(const MCHAR* name) {
  INode* node = ip->CreateObjectNode(new BoxObject());
  // Renaming after creation adds NOTIFY_NODE_RENAMED behind the two creation codes.
  node->SetName(name);
  return node;
}

std::vector<int> SceneTest::Codes() const {
  std::vector<int> codes;
  for (const Broadcast& b : broadcasts) codes.push_back(b.code);
  return codes;
}

Matrix3 Offset(float x, float y, float z) { return TransMatrix(Point3(x, y, z)); }

::testing::AssertionResult Near(const Matrix3& a, const Matrix3& b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(a.m[i][j] - b.m[i][j]) > 1e-4f)
        return ::testing::AssertionFailure() << "row " << i << " column " << j << ": " << a.m[i][j]
                                             << " != " << b.m[i][j];
  return ::testing::AssertionSuccess();
}
