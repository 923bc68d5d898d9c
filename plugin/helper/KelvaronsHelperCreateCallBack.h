// KelvaronsHelperCreateCallBack: building a helper with the mouse. The first
// point gives the helper's node the host's helper wire colour and puts it on
// the snapped point of the construction plane; the next point moves it there
// and ends the creation. One instance serves the helper being built.
#pragma once

#include "objects/CreateMouseCallBack.h"

class KelvaronsHelper;

class KelvaronsHelperCreateCallBack : public CreateMouseCallBack {
public:
  void SetHelper(KelvaronsHelper* helper) { helper_ = helper; }
  KelvaronsHelper* GetHelper() const { return helper_; }
  int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) override;

private:
  KelvaronsHelper* helper_ = nullptr;
};

// The one instance, bound to helper.
KelvaronsHelperCreateCallBack* GetKelvaronsHelperCreateCallBack(KelvaronsHelper* helper);
// A helper that goes away unbinds the instance when it serves that helper.
void ReleaseKelvaronsHelperCreateCallBack(KelvaronsHelper* helper);
