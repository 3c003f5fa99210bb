/*
 * Writes one prefixed line; a '%' in the text prints literally.
 */
#include "standard_error.h"

#include <cstdio>

namespace ostrel {

void ReportOnStandardError(const QString& text) {
    std::fprintf(stderr, "Ostrel: %s\n", qPrintable(text));
    std::fflush(stderr);
}

} // namespace ostrel
