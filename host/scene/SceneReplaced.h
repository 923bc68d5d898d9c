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
