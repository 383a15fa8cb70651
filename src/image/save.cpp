#include "image/save.h"

// Placeholder until saving is built.
int save_image(int /*first_bank*/, RomImage& /*image*/) { return 1; }
