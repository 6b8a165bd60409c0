// treegen: writes a seeded, deterministic fixture tree for the benchmarks,
// with the duplicate sets a search must report beside it.

#include "profiles.h"
#include "truth.h"
#include "writer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

// Joins the names from profileNames() with "|" for the help text, so a profile added to that list
// shows up here too. Returns 2 so that main can end with this status by returning the call itself.
int usage()
{
    std::string names;
    for (const std::string &name : profileNames())
        names += (names.empty() ? "" : "|") + name;
    std::fprintf(stderr,
                 "usage: treegen --profile %s [--seed N] [--files N] [--jobs N] OUTDIR\n"
                 "Creates OUTDIR/tree and OUTDIR/truth.txt; OUTDIR must not exist.\n",
                 names.c_str());
    return 2;
}

// Accepts the text only if the number takes up all of it: "12x" stops with end at the x, and an
// empty text leaves end at its start. strtoull sets errno on overflow but never clears it, hence
// the reset before the call. A failed parse still writes to value.
bool parseNumber(const char *text, unsigned long long *value)
{
    char *end = nullptr;
    errno = 0;
    *value = std::strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

} // namespace

int main(int argc, char **argv)
{
    std::string profile;
    std::string outDir;
    unsigned long long seed = 1;
    // Zero means no count was given; a profile from the table then uses its own.
    unsigned long long files = 0;
    // hardware_concurrency() may return 0 when the number of cores is unknown, and --jobs 0 is
    // refused below as well.
    unsigned long long jobs = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last has no value, so it matches no branch below and ends in usage().
        const bool hasValue = i + 1 < argc;
        if (arg == "--profile" && hasValue) {
            profile = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            if (!parseNumber(argv[++i], &seed))
                return usage();
        } else if (arg == "--files" && hasValue) {
            if (!parseNumber(argv[++i], &files))
                return usage();
        } else if (arg == "--jobs" && hasValue) {
            if (!parseNumber(argv[++i], &jobs) || jobs == 0)
                return usage();
        } else if (!arg.empty() && arg[0] != '-' && outDir.empty()) {
            outDir = arg;
        } else {
            return usage();
        }
    }
    if (profile.empty() || outDir.empty())
        return usage();

    const auto start = std::chrono::steady_clock::now();
    Plan plan;
    // Comes before mkdir, so that a mistyped profile name leaves no OUTDIR behind to block the
    // next try.
    if (!buildPlan(profile, seed, static_cast<int64_t>(files), &plan)) {
        std::fprintf(stderr, "treegen: unknown profile %s\n", profile.c_str());
        return usage();
    }
    // mkdir fails on an existing folder, which keeps files of an earlier run out of this tree. The
    // parent of OUTDIR must exist already.
    if (::mkdir(outDir.c_str(), 0755) != 0) {
        std::fprintf(stderr, "treegen: cannot create %s: %s\n", outDir.c_str(),
                     std::strerror(errno));
        return 1;
    }

    std::string error;
    std::vector<QByteArray> digests;
    if (!writeTree(outDir + "/tree", plan, int(jobs), &digests, &error)) {
        std::fprintf(stderr, "treegen: %s\n", error.c_str());
        return 1;
    }
    // The digests come from writeTree, so the groups can only be worked out once the files are
    // written.
    const auto groups = truthGroups(plan, digests);
    const TruthSummary summary = summarise(plan, groups);
    if (!writeTruth(outDir + "/truth.txt", plan, groups, summary, &error)) {
        std::fprintf(stderr, "treegen: %s\n", error.c_str());
        return 1;
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s seed %llu: %lld files and %zu links in %zu folders, %.1f MB; %lld groups of %lld files "
                "(%lld empty); %.1f s\n",
                plan.profile.c_str(), seed, static_cast<long long>(summary.files), plan.links.size(),
                plan.dirs.size(), double(summary.bytes) / 1e6,
                static_cast<long long>(summary.groups),
                static_cast<long long>(summary.groupedFiles),
                static_cast<long long>(summary.emptyInGroups), seconds);
    return 0;
}
