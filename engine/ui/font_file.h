#pragma once
// A FreeType face over font bytes held in memory. The game's font is a content
// file read through the resources (an entry of a zip has no file of its own to
// map), cut to the characters the game shows, so holding it whole costs a few
// hundred kilobytes, once for the layout and the renderer together.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace eng {

// As FT_New_Memory_Face; `bytes` must outlive the face.
FT_Error OpenFontFace(FT_Library library, const std::string& bytes, FT_Long faceIndex, FT_Face* face);

}  // namespace eng
