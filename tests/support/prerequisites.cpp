/*
 * Reads CI from the environment; only the exact text "true" counts.
 */
#include "prerequisites.h"

#include <cstdlib>
#include <cstring>

bool running_in_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}
