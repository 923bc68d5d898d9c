// The save-required mark (win/SaveRequired.h) follows the scene: every scene
// change the host announces sets it, a scene file written in full clears it
// (Interface::SaveToFile, before the post-save notification, so that what
// post-save handlers change counts again), and a replaced scene starts
// clear (win/SaveRequired.cpp).
#include "notify/Notify.h"
#include "win/SaveRequired.h"

#include <initializer_list>

namespace {

void Changed(void*, NotifyInfo*) { SetSaveRequiredFlag(TRUE); }

[[maybe_unused]] const bool kInstalled = [] {
  for (int code : {NOTIFY_NODE_CREATED, NOTIFY_SCENE_ADDED_NODE, NOTIFY_SCENE_POST_DELETED_NODE, NOTIFY_NODE_LINKED,
                   NOTIFY_NODE_RENAMED, NOTIFY_NODE_LAYER_CHANGED, NOTIFY_NODE_DISPLAY_PROPS_CHANGED,
                   NOTIFY_NODE_RENDER_PROPS_CHANGED, NOTIFY_NODE_USER_PROPS_CHANGED, NOTIFY_NODE_BONE_PROPS_CHANGED,
                   NOTIFY_POST_MODIFIER_ADDED, NOTIFY_POST_MODIFIER_DELETED, NOTIFY_LAYER_CREATED,
                   NOTIFY_LAYER_DELETED, NOTIFY_LAYER_RENAMED, NOTIFY_LAYER_PARENT_CHANGED,
                   NOTIFY_NAMED_SEL_SET_CREATED, NOTIFY_NAMED_SEL_SET_DELETED, NOTIFY_NAMED_SEL_SET_RENAMED})
    RegisterNotification(Changed, nullptr, code);
  return true;
}();

} // namespace
