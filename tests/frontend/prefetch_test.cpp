// The first screen's sprites decoded ahead on a thread: the same pixels as
// reading the file, once each, and nothing for a sprite that cannot be read
// (the renderer then reads it itself and says why).
#include "frontend/prefetch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/base/resources.h"
#include "engine/scene/frame_loop.h"
#include "engine/ui/widgets.h"

namespace front {
namespace {

// Checks sprites decoded ahead against the same files read directly, and separately which sprites
// a scene asks for. The first test lays a folder holding a half-length PNG over the fixtures and
// takes sprites from a SpritePrefetch one by one; the second builds a world in memory and looks
// only at the list SpritesInView returns. Resource roots and overlays are shared by the whole
// process, so the first test clears the overlays before and after its work.
const std::filesystem::path kFixtures = LIECHAT_FRONTEND_FIXTURES;

TEST(SpritePrefetch, GivesEachDecodedSpriteOnceAndNothingForWhatCannotBeRead) {
  auto overlay = std::filesystem::path(LIECHAT_FRONTEND_OUT) / "prefetch";
  std::filesystem::create_directories(overlay / "Sprites");
  auto cut = overlay / "Sprites" / "cut.png";
  // An earlier run leaves its shortened copy behind, and copying onto an existing file is an error
  // without this option.
  std::filesystem::copy_file(kFixtures / "Sprites" / "quads.png", cut,
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
  // The root and overlay must be in place before the prefetch is built, since it is given only
  // relative paths: cut.png exists in the overlay alone.
  eng::Resources::SetBuiltinRoot(kFixtures);
  eng::Resources::ClearOverlays();
  eng::Resources::AddOverlay(overlay);
  SpritePrefetch prefetch({"Sprites/quads.png", "Sprites/frame.png", "Sprites/cut.png", "Sprites/none.png"});
  struct Case {
    const char* path;
    bool decoded;
  };
  const Case cases[] = {
      {"Sprites/quads.png", true}, {"Sprites/frame.png", true},  {"Sprites/cut.png", false},
      {"Sprites/none.png", false}, {"Sprites/quads.png", false},  // taken already
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::optional<Picture> got = prefetch.Take(c.path);
    ASSERT_EQ(got.has_value(), c.decoded);
    if (!got) continue;
    // Reading from the fixtures is enough, as the sprites expected to decode both come from there.
    Picture read = LoadPng(kFixtures / c.path);
    EXPECT_EQ(got->width, read.width);
    EXPECT_EQ(got->height, read.height);
    EXPECT_TRUE(got->rgba == read.rgba) << "the pixels differ from the file's";
  }
  EXPECT_FALSE(prefetch.Take("Sprites/other.png")) << "not asked for";
  eng::Resources::ClearOverlays();
}

TEST(SpritePrefetch, TakesTheSpritesOfShownImagesOnceEach) {
  eng::Engine engine;
  auto& world = engine.GetWorld();
  auto& canvas = world.CreateObject("Canvas");
  auto add = [&](const char* name, const char* sprite, eng::SceneObject* parent) -> eng::SceneObject& {
    // A null parent means directly under the canvas.
    auto& o = world.CreateObject(name, parent ? &parent->GetTransform() : &canvas.GetTransform());
    o.AddComponent<eng::Image>().sprite = eng::Sprite{sprite};
    return o;
  };
  add("A", "Sprites/a.png", nullptr);
  auto& b = add("B", "Sprites/b.png", nullptr);
  add("Again", "Sprites/a.png", &b);
  auto& hidden = add("Hidden", "Sprites/hidden.png", nullptr);
  hidden.SetActive(false);
  // Active itself, but under an inactive parent, so its sprite must stay out of the list.
  add("UnderHidden", "Sprites/under.png", &hidden);
  add("Off", "Sprites/off.png", nullptr).GetComponent<eng::Image>()->SetEnabled(false);
  add("Plain", "", nullptr);
  // Comparing vectors checks order as well: a.png comes first and is not listed again for the
  // object below B.
  EXPECT_EQ(SpritesInView(world), (std::vector<std::string>{"Sprites/a.png", "Sprites/b.png"}));
}

}  // namespace
}  // namespace front
