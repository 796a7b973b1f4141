#pragma once
// A FreeType face over a font file that is read, not mapped. FreeType maps a
// file it opens itself, and every glyph it then looks up faults in the pages
// around it: a few dozen Chinese glyphs put megabytes of a CJK font in the
// process's memory. Read, only the tables it keeps and the glyphs it loads are.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace eng {

// As FT_New_Face; the file is closed when the face is done.
FT_Error OpenFontFace(FT_Library library, const std::string& path, FT_Long faceIndex, FT_Face* face);

}  // namespace eng
