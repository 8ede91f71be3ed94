// The text resource "TILVOLOOMIDECMD": the tile-style program, page units and
// page form files (eleven pieces, see TilvoIDECmd.h for their order).
#include "LoomResources.h"

namespace LoomRes {
extern const char kTilvoLoomIdeCmd[] = "||||||||||";
} // namespace LoomRes
