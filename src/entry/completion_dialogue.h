// Tab in a file name, as a shell completes: the name extended as far as
// the matching entries of its folder agree, and on a second Tab the
// matches listed below it (asked first when there are many).
#pragma once

#include "entry/line_editing.h"

// From this many matches on, they are listed only when the user says so,
// as bash asks (its completion-query-items).
constexpr int MATCHES_ASKED_FROM = 100;

// Tab: the name extended as far as the matches agree; when that adds
// nothing, again (the key before was Tab too) lists several matches below
// (from MATCHES_ASKED_FROM on, when the user agrees) and writes prompt and
// name again. No match, or several on a first Tab, rings the bell.
void complete_name(Line* line, bool again);
