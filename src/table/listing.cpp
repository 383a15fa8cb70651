#include "table/listing.h"

// Placeholder until the listing is built.
void show_table(const RomImage& /*image*/) {}
