/*
 * Keeps dialog layouts in one process-wide map keyed by module and id, so two modules may use the
 * same id.
 */
#include "DialogResource.h"

#include <map>

namespace {

std::map<std::pair<HINSTANCE, int>, DialogResource>& Resources() {
  static std::map<std::pair<HINSTANCE, int>, DialogResource> resources;
  return resources;
}

} // namespace

void RegisterDialogResource(HINSTANCE module, DialogResource resource) {
  const int id = resource.id;
  Resources()[{module, id}] = std::move(resource);
}

void UnregisterDialogResources(HINSTANCE module) {
  std::erase_if(Resources(), [module](const auto& entry) { return entry.first.first == module; });
}

const DialogResource* FindDialogResource(HINSTANCE module, int id) {
  // The pointer leads into the map: it holds until the module's dialogs are unregistered, and
  // registering the id again changes what it shows.
  auto it = Resources().find({module, id});
  return it == Resources().end() ? nullptr : &it->second;
}
