#pragma once
// Registers the components of game/util (PoolManager, Animator, ObjectLayer)
// so that scene files can name them and clones can copy them. Safe to call
// more than once.
void RegisterUtilComponents();
