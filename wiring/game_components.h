#pragma once

// Registers every component type of the game with the engine's registry, so
// that scene files can name them. Call once at start-up, after the engine's
// own widgets.
void RegisterGameComponents();
