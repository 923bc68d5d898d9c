#include "records/RefSubAnim.h"

#include "records/KindClassifier.h"
#include "refs/Animatable.h"

namespace {

constexpr Class_ID kCustAttribContainerClass(0x5DDB3626, 0x23B708DB);

} // namespace

bool IsCustAttribContainer(Animatable* anim) { return anim && anim->ClassID() == kCustAttribContainerClass; }

RefSubAnim::RefSubAnim(Animatable* anim)
    : anim_(anim), keepsNames_(IsCustAttribContainer(anim) || IsListController(anim)) {}

RefSubAnim::~RefSubAnim() {
  for (RefSubAnim* child : children_) delete child;
}

RefSubAnim* RefSubAnim::AppendChild(RefSubAnim* child) {
  children_.Append(child);
  return child;
}
