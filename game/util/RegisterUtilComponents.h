#pragma once
// No shipped scene uses these components yet; they are ready for what comes later.
// Registers the components of game/util (PoolManager, Animator, ObjectLayer)
// so that scene files can name them and clones can copy them. Safe to call
// more than once.
void RegisterUtilComponents();
