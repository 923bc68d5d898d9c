// Fuzz target: the chunk loaders of the plug-in's classes (every record kind,
// the scene-object records, the holder, the helper), as the host re-creates
// a saved object: made through its class descriptor with the loading flag,
// then handed the chunks of its data. The first byte of an input picks the
// class (its index in the plug-in's class table, modulo the count); the rest
// is the object's chunk stream.
//
// Promises checked besides "no crash": whatever Load answers, the object can
// be freed; an object that loaded runs its post-load callbacks and saves
// again without misusing the stream.
#include "FuzzHost.h"

#include "entry/PluginEntry.h"
#include "io/ChunkWriter.h"
#include "io/SceneLoad.h"
#include "io/SceneSave.h"
#include "plugins/ClassDesc.h"
#include "refs/ReferenceTarget.h"

#include <functional>
#include <span>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzHost::Start();
  FuzzHost::AttachPlugin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || LibNumberClasses() <= 0) return 0;
  ClassDesc* desc = LibClassDesc(data[0] % LibNumberClasses());
  auto* anim = static_cast<Animatable*>(desc->Create(TRUE));
  if (!anim) return 0;
  auto* target = dynamic_cast<ReferenceTarget*>(anim);
  if (!target) {
    anim->DeleteThis();
    return 0;
  }
  const std::wstring name = L"fuzz input";
  {
    std::vector<std::function<void()>> postLoad;
    SceneLoad load(std::span<const BYTE>(data + 1, size - 1), 1, name, postLoad);
    if (target->Load(&load) == IO_OK) {
      for (auto& callback : postLoad) callback();
      ChunkWriter writer;
      const SavedObjectIds ids;
      SceneSave save(writer, ids, name);
      target->Save(&save);
      const std::wstring misuse = save.FinishObject();
      if (!misuse.empty())
        FuzzHost::Fault(std::wstring(L"a loaded ") + desc->ClassName() + L" did not save cleanly: " + misuse);
    }
  }
  if (!target->HasDependents()) target->DeleteThis();
  FuzzHost::Tidy();
  return 0;
}
