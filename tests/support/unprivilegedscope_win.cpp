// Windows: permissions are no mode bits that root passes over, so there is
// no user to change and nothing to open up.
#include "unprivilegedscope.h"

UnprivilegedScope::UnprivilegedScope() = default;

UnprivilegedScope::~UnprivilegedScope() = default;

void openUpForOthers(const QString &, const QString &) {}
