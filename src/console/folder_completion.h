// Tab at a file-name prompt: the folder of the name typed so far is read
// and the name completed from the names in it.
#pragma once

#include <string>

#include "console/name_completion.h"

// typed completed from the names in its folder ("." when it names none).
// A leading "~/" or "~user/" is looked up as opening the file would; the
// result keeps it as typed. An unreadable folder gives no matches.
NameCompletion complete_from_folder(const std::string& typed);
