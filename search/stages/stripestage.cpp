/*
 * Compares what follows the first piece of each group's files, and relies on the groups having
 * been split by that piece already. planStripes cuts those bytes into ranges, compareStripes finds
 * the like files of each range on several threads, and run joins the ranges of a group into its
 * final sets. All stripes lie in one vector, with those of group g at ranges[g], so the vector
 * must keep its order from planning to joining.
 */
#include "stripestage.h"

#include "collectedfiles.h"
#include "contentsplitter.h"
#include "keyruns.h"
#include "threadedpass.h"

#include <algorithm>
#include <memory>

namespace {

// The bytes [from, to) of the files of one group, and the groups alike there.
struct Stripe
{
    qint32 group = 0;
    qint64 from = 0;
    qint64 to = 0;
    FileGroups alike;
};

// A group's stripes: stripes[first, last).
struct StripeRange
{
    qint64 size = 0;
    size_t first = 0;
    size_t last = 0;
};

// Files read in stripes: those alike in every stripe are alike, where they
// can still hold a pair. members are the group's positions, ascending; each
// stripe's groups as split() gives them.
void intersectStripes(const qint32 *members, size_t count,
                      const std::vector<const FileGroups *> &stripeSets, qsizetype firstFolderEnd,
                      FileGroups *sets)
{
    const size_t k = stripeSets.size();
    // One row per member and one column per stripe, holding the number of the member's set there
    // or -1. Say members are 4, 7, 9, stripe 0 finds {4, 7, 9} and stripe 1 finds {4, 9}: the rows
    // are (0, 0), (0, -1), (0, 0), so 7 drops out and 4 and 9 form a set.
    std::vector<qint32> labels(count * k, -1);
    for (size_t s = 0; s < k; ++s) {
        const FileGroups &alike = *stripeSets[s];
        for (qsizetype label = 0; label < alike.count(); ++label) {
            // The binary search for a position's row needs members ascending and each position to
            // be one of them.
            for (const qint32 *pos = alike.first(label); pos != alike.last(label); ++pos)
                labels[size_t(std::lower_bound(members, members + count, *pos) - members) * k + s] =
                    qint32(label);
        }
    }
    auto labelsOf = [&](size_t i) { return labels.begin() + qsizetype(i * k); };
    std::vector<size_t> alike;
    for (size_t i = 0; i < count; ++i) {
        // One -1 is enough to rule a file out: in that stripe it is like no other.
        if (std::find(labelsOf(i), labelsOf(i + 1), -1) == labelsOf(i + 1))
            alike.push_back(i);
    }
    // Equal rows must become neighbours for forEachEqualRun. Ties go by index, which keeps the
    // positions within a set ascending.
    std::sort(alike.begin(), alike.end(), [&](size_t a, size_t b) {
        if (!std::equal(labelsOf(a), labelsOf(a + 1), labelsOf(b)))
            return std::lexicographical_compare(labelsOf(a), labelsOf(a + 1), labelsOf(b),
                                                labelsOf(b + 1));
        return a < b;
    });
    auto sameLabels = [&](size_t a, size_t b) {
        return std::equal(labelsOf(a), labelsOf(a + 1), labelsOf(b));
    };
    forEachEqualRun(alike, sameLabels, [&](size_t begin, size_t end) {
        // Checked again because the stripes together can split a group further, leaving a set with
        // files on one side only.
        if (!canHoldPair(end - begin, firstFolderEnd,
                         [&](size_t i) { return members[alike[begin + i]]; }))
            return;
        for (size_t m = begin; m < end; ++m)
            sets->add(members[alike[m]]);
        sets->close();
    });
}

// The stripes of each group; adds the bytes they hold to be read.
std::vector<Stripe> planStripes(const StageContext &context, const FileGroups &groups,
                                std::vector<StripeRange> *ranges)
{
    const qint64 from = ContentSplitter::pieceSize;
    std::vector<Stripe> stripes;
    qint64 totalBytes = 0;
    for (qsizetype g = 0; g < groups.count(); ++g) {
        const qint64 size = context.files->fileAt(*groups.first(g)).size;
        const qint64 length = size - from;
        // Rounds down, so stripes hold about stripeMinLength or more: with 8 threads, 200 MiB give
        // 3 stripes, while 100 MiB are under twice the minimum and stay in one.
        const qint64 count = length >= 2 * StripeStage::stripeMinLength
            ? std::min<qint64>(context.threads, length / StripeStage::stripeMinLength)
            : 1;
        const qint64 pieces =
            (length + ContentSplitter::pieceSize - 1) / ContentSplitter::pieceSize;
        // Stripes are whole pieces long, so each starts at a multiple of pieceSize. 10 pieces in 4
        // stripes give a length of 3 and stripes of 3, 3, 3 and 1; 9 pieces give only three
        // stripes. That is why the range's end is taken from the vector and not from count.
        const qint64 stripeLength = (pieces + count - 1) / count * ContentSplitter::pieceSize;
        StripeRange range{size, stripes.size(), 0};
        for (qint64 start = from; start < size; start += stripeLength)
            stripes.push_back(Stripe{qint32(g), start, std::min(size, start + stripeLength), {}});
        range.last = stripes.size();
        ranges->push_back(range);
        totalBytes += length * groups.sizeOf(g);
    }
    context.counters->add(context.counters->bytesToDigest, totalBytes);
    return stripes;
}

// Compares the files side by side in every stripe; the stripes with most
// bytes go first, so a big one does not start last and run alone.
void compareStripes(const StageContext &context, const FileGroups &groups,
                    const std::vector<StripeRange> &ranges, std::vector<Stripe> *stripes)
{
    // Sorts indexes and not the stripes themselves, since ranges refers to stripes by place.
    std::vector<qint32> order(stripes->size());
    for (size_t i = 0; i < stripes->size(); ++i)
        order[i] = qint32(i);
    auto stripeBytes = [&](qint32 s) {
        const Stripe &stripe = (*stripes)[size_t(s)];
        return (stripe.to - stripe.from) * groups.sizeOf(stripe.group);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](qint32 a, qint32 b) { return stripeBytes(a) > stripeBytes(b); });
    // A stripe in which no two files are alike leaves nothing for the others.
    std::unique_ptr<std::atomic<bool>[]> groupDone(new std::atomic<bool>[ranges.size()]);
    // Before C++20 a default-constructed atomic holds no defined value, so each flag is set here.
    for (size_t i = 0; i < ranges.size(); ++i)
        groupDone[i].store(false, std::memory_order_relaxed);
    forEachOnThreads<ContentSplitter>(
        context.threads, *context.files, qsizetype(stripes->size()), 1, *context.stop,
        context.counters, [&](ContentSplitter &splitter, qsizetype i) {
            Stripe &stripe = (*stripes)[size_t(order[size_t(i)])];
            const StripeRange &range = ranges[size_t(stripe.group)];
            const bool striped = range.last - range.first > 1;
            ContentSplitter::Task task;
            task.begin = groups.first(stripe.group);
            task.end = groups.last(stripe.group);
            task.size = range.size;
            task.from = stripe.from;
            task.to = stripe.to;
            task.firstFolderEnd = context.firstFolderEnd;
            task.abandon = striped ? &groupDone[size_t(stripe.group)] : nullptr;
            // True for the first stripe of a group only, so that a file read in several stripes is
            // not counted once for each.
            task.countsFiles = stripe.from == ContentSplitter::pieceSize;
            splitter.checkStampsAgainst(context.stamps);
            splitter.split(task, &stripe.alike);
            // A flag seen late costs some reading but changes no result. What an abandoned stripe
            // holds does not matter either: the empty stripe leaves -1 in its column for every
            // file, so intersectStripes finds no set in the group.
            if (striped && stripe.alike.isEmpty())
                groupDone[size_t(stripe.group)].store(true, std::memory_order_relaxed);
        });
}

} // namespace

FileGroups StripeStage::run(const StageContext &context, FileGroups groups, FileGroups *found)
{
    std::vector<StripeRange> ranges;
    std::vector<Stripe> stripes = planStripes(context, groups, &ranges);
    compareStripes(context, groups, ranges, &stripes);
    if (context.stopped())
        return FileGroups();
    for (qsizetype g = 0; g < groups.count(); ++g) {
        const StripeRange &range = ranges[size_t(g)];
        // With a single stripe its sets are already the answer; split was given firstFolderEnd as
        // well.
        if (range.last - range.first == 1) {
            found->append(stripes[range.first].alike);
            continue;
        }
        std::vector<const FileGroups *> stripeSets;
        for (size_t s = range.first; s < range.last; ++s)
            stripeSets.push_back(&stripes[s].alike);
        intersectStripes(groups.first(g), size_t(groups.sizeOf(g)), stripeSets,
                         context.firstFolderEnd, found);
    }
    return FileGroups();
}
