/*
 * Holds process-wide function pointers that the setters swap atomically and the other functions
 * consult on each call.
 */
#include "testhooks.h"

#include <atomic>

namespace {
std::atomic<ReadHook> readHook{nullptr};
std::atomic<InodeRewrite> inodeRewrite{nullptr};
std::atomic<ListingHook> listingHook{nullptr};
} // namespace

void setReadHook(ReadHook hook)
{
    readHook.store(hook);
}

void runReadHook()
{
    // Loaded once into a local: a hook cleared by another thread cannot become null between the
    // check and the call.
    if (const ReadHook hook = readHook.load(std::memory_order_relaxed))
        hook();
}

void setInodeRewrite(InodeRewrite rewrite)
{
    inodeRewrite.store(rewrite);
}

quint64 reportedInode(quint64 device, quint64 inode)
{
    const InodeRewrite rewrite = inodeRewrite.load(std::memory_order_relaxed);
    return rewrite ? rewrite(device, inode) : inode;
}

void setListingHook(ListingHook hook)
{
    listingHook.store(hook);
}

bool runListingHook(const QByteArray &utf8Path)
{
    const ListingHook hook = listingHook.load(std::memory_order_relaxed);
    // With no hook set the result is true, so only a hook can make a listing fail here.
    return !hook || hook(utf8Path);
}
