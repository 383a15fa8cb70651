#include "table/editor.h"

// Placeholder until the editor is built.
void edit_entry(RomImage& /*image*/) {}
