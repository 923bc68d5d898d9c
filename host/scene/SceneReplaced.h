// Tells host services that keep scene-wide state of their own (named
// selection sets, render elements, the light tracker) when the scene they
// describe has been replaced: after a reset (6), after a new scene (8) and
// after a scene file was opened (10 with file type 0) that really replaced
// the scene. An open that failed once it began leaves the scene from before,
// and the services keep what they had.
#pragma once

// Registers fn (once per fn); it runs after the scene was replaced, in
// registration order.
void OnSceneReplaced(void (*fn)());

// For the scene reader, when a scene file's content is about to replace the
// scene (the old scene is gone, the file's is not in yet): runs the handlers
// now, so that the services can take what the file holds for them; the
// post-open that follows does not run them again.
void SceneReplacedByFile();
