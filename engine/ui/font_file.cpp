/*
 * Opens a FreeType face straight from bytes in memory, turning down an empty buffer before
 * FreeType is called.
 */
#include "engine/ui/font_file.h"

namespace eng {

FT_Error OpenFontFace(FT_Library library, const std::string& bytes, FT_Long faceIndex, FT_Face* face) {
  if (bytes.empty()) return FT_Err_Cannot_Open_Resource;
  return FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                            faceIndex, face);
}

}  // namespace eng
