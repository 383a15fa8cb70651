// The S choice of the edit menu: format and split questions, checksum
// correction, then one or two output files, with a message for every way
// it fails.
#pragma once

#include "image/image_file_writer.h"
#include "image/rom_image.h"

// 0 when every file was written; 1 on a failure (message printed) or cancel.
int save_image(int first_bank, RomImage& image);

// Writes one part to the file the user named (a leading "~" taken as a
// home folder). 0 when the file was written completely; 1 after saying
// "Open Error" or "Write Error", with the name as typed.
int write_image_file(int first_bank, const RomImage& image, OutputFormat format, ImagePart part,
                     const char* name);
