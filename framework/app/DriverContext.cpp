/*
 * Writes trace lines to the link library's log as UTF-8 text.
 */
#include "framework/app/DriverContext.h"

namespace korvex {

void DriverContext::Trace(const QString& text) const {
    if (link.traza) link.traza(text.toUtf8().constData());
}

}  // namespace korvex
