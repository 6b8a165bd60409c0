#include "scratchmount.h"

// No tmpfs to mount here: the tests that need one skip.

ScratchMount::ScratchMount(const QString &folder, const QByteArray &)
    : folder(folder)
{
}

ScratchMount::~ScratchMount() = default;

void ScratchMount::fill() const
{
}
