/*
 * Creates a plan's tree on disk in three steps: folders, then files on worker threads, then links.
 * For each file, Content generates the bytes chunk by chunk, and the same buffer is hashed and
 * written. The workers share an atomic task index, a failure flag and the digest list. A failure
 * stops the work and leaves what was already created in place.
 */
#include "writer.h"

#include "stream.h"

#include <QCryptographicHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t chunkSize = 8 << 20; // a multiple of 8, see Rng::fill

// Produces a recipe's bytes chunk by chunk.
class Content
{
public:
    explicit Content(const Recipe &r) : recipe(r), base(r.stream)
    {
        // For 20480 bytes, Tail4K starts at 16384 and Middle4K at 10240 - 2048 = 8192. A file of
        // 4096 bytes or less is replaced whole, as the start is held at 0 and the block cut to the
        // file's size.
        if (r.patch == Patch::Tail4K || r.patch == Patch::Middle4K) {
            blockStart = r.patch == Patch::Tail4K ? std::max<int64_t>(0, r.size - 4096)
                                                  : std::max<int64_t>(0, r.size / 2 - 2048);
            block.resize(size_t(std::min<int64_t>(4096, r.size - blockStart)));
            // A generator of its own leaves the base stream's position alone, so the bytes around
            // the block match those of an unpatched file.
            Rng(r.patchStream).fill(block.data(), block.size());
        }
    }

    // Room must be a multiple of 8 unless the call reaches the end of the file; otherwise fill
    // drops part of a word and the content would depend on the buffer size.
    size_t next(char *out, size_t room)
    {
        const size_t n = size_t(std::min<int64_t>(int64_t(room), recipe.size - pos));
        base.fill(out, n);
        const int64_t end = pos + int64_t(n);
        // Offsets are counted from the start of the file, so only the chunk that holds the offset
        // changes. XOR with a nonzero value guarantees a different byte.
        auto flip = [&](int64_t at) {
            if (at >= pos && at < end)
                out[at - pos] ^= char(0xA5);
        };
        switch (recipe.patch) {
        case Patch::None:
            break;
        case Patch::FirstByte:
            flip(0);
            break;
        case Patch::LastByte:
            flip(recipe.size - 1);
            break;
        case Patch::MiddleByte:
            flip(recipe.size / 2);
            break;
        case Patch::Tail4K:
        case Patch::Middle4K: {
            const int64_t blockEnd = blockStart + int64_t(block.size());
            // Copies only the overlap of block and chunk, as the block can straddle two chunks: in
            // a 16 MiB file with 8 MiB chunks, the middle block puts 2048 bytes in each.
            for (int64_t at = std::max(pos, blockStart); at < std::min(end, blockEnd); ++at)
                out[at - pos] = block[size_t(at - blockStart)];
            break;
        }
        }
        pos = end;
        return n;
    }

private:
    Recipe recipe;
    Rng base;
    int64_t pos = 0;
    int64_t blockStart = 0;
    std::string block; // the bytes that replace the base stream from blockStart on
};

bool writeAll(int fd, const char *data, size_t len)
{
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped. A result
    // of 0 counts as failure, or the loop might never end.
    while (len > 0) {
        const ssize_t n = ::write(fd, data, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        len -= size_t(n);
    }
    return true;
}

bool writeFile(const std::string &path, const Recipe &recipe, std::vector<char> *buffer,
               QByteArray *digest)
{
    // O_EXCL makes a path that already exists an error instead of overwriting it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    Content content(recipe);
    bool ok = true;
    // An empty file skips the loop and gets the SHA-1 of no bytes, so empty files share one
    // digest.
    for (int64_t left = recipe.size; ok && left > 0;) {
        const size_t n = content.next(buffer->data(), buffer->size());
        hash.addData(QByteArrayView(buffer->data(), qsizetype(n)));
        ok = writeAll(fd, buffer->data(), n);
        left -= int64_t(n);
    }
    // The close stands first so that it also runs after a failed write.
    ok = (::close(fd) == 0) && ok;
    *digest = hash.result();
    return ok;
}

bool makeLinks(const std::string &root, const Plan &plan, std::string *error)
{
    for (const LinkTask &link : plan.links) {
        const std::string path = root + "/" + link.relPath;
        // A hard link's target is relative to root, while a symbolic link stores its target as
        // given, to be resolved from the link's own folder.
        const int rc = link.kind == LinkKind::Hard ? ::link((root + "/" + link.target).c_str(), path.c_str())
                                                   : ::symlink(link.target.c_str(), path.c_str());
        if (rc != 0) {
            *error = path + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

} // namespace

bool writeTree(const std::string &root, const Plan &plan, int jobs,
               std::vector<QByteArray> *digests, std::string *error)
{
    // mkdir makes one level only, so plan.dirs must list root (the empty string) first and each
    // parent before its children.
    for (const std::string &dir : plan.dirs) {
        const std::string path = dir.empty() ? root : root + "/" + dir;
        if (::mkdir(path.c_str(), 0755) != 0) {
            *error = path + ": " + std::strerror(errno);
            return false;
        }
    }

    int64_t largest = 0;
    for (const FileTask &task : plan.files)
        largest = std::max(largest, task.recipe.size);
    // Rounds up to a multiple of 8: a largest file of 13 bytes gives 20 / 8 * 8 = 16.
    const size_t bufferSize = size_t(std::clamp<int64_t>(largest, 8, chunkSize) + 7) / 8 * 8;

    // Sized before the threads start, so each worker can fill its own elements without a lock.
    digests->assign(plan.files.size(), QByteArray());
    std::atomic<size_t> nextTask{0};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    auto worker = [&] {
        std::vector<char> buffer(bufferSize);
        constexpr size_t batch = 64;
        while (!failed) {
            // With 150 files the batches start at 0, 64 and 128; the last is cut to 22 files.
            const size_t first = nextTask.fetch_add(batch);
            if (first >= plan.files.size())
                return;
            const size_t last = std::min(first + batch, plan.files.size());
            for (size_t i = first; i < last; ++i) {
                const std::string path = root + "/" + plan.files[i].relPath;
                if (!writeFile(path, plan.files[i].recipe, &buffer, &(*digests)[i])) {
                    std::lock_guard<std::mutex> guard(errorLock);
                    // Only the first failure sets the message. Other workers check the flag
                    // between batches, so they may still finish theirs.
                    if (!failed.exchange(true))
                        *error = path + ": " + std::strerror(errno);
                    return;
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < std::max(1, jobs); ++i)
        threads.emplace_back(worker);
    for (std::thread &t : threads)
        t.join();
    // Links wait for all files, since a hard link needs its target to exist.
    return !failed && makeLinks(root, plan, error);
}
