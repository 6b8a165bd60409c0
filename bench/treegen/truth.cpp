/*
 * Works out which planned files a search must report as duplicates, counts them and writes the
 * answer as a text file. truthGroups comes first: its groups hold indices into plan.files, and
 * both summarise and writeTruth look sizes or paths up through them. The same plan, with its files
 * in the same order, must therefore be passed to all three.
 */
#include "truth.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

namespace {

// A path without a slash is returned whole; "a/b.txt" gives "b.txt".
std::string baseName(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::vector<std::vector<size_t>> truthGroups(const Plan &plan,
                                             const std::vector<QByteArray> &digests)
{
    // The map has no useful order of its own, so the order of the result comes entirely from the
    // two sorts below.
    std::unordered_map<std::string, std::vector<size_t>> byKey;
    for (size_t i = 0; i < plan.files.size(); ++i) {
        std::string key;
        // The name key never touches digests; the content key needs one digest per planned file,
        // at the same index.
        if (plan.key == TruthKey::Name)
            key = baseName(plan.files[i].relPath);
        else
            key = std::to_string(plan.files[i].recipe.size) + ":" + digests[i].toHex().toStdString();
        byKey[key].push_back(i);
    }

    std::vector<std::vector<size_t>> groups;
    for (auto &entry : byKey) {
        if (entry.second.size() < 2)
            continue;
        std::vector<size_t> group = entry.second;
        std::sort(group.begin(), group.end(), [&](size_t a, size_t b) {
            return plan.files[a].relPath < plan.files[b].relPath;
        });
        groups.push_back(std::move(group));
    }
    // Relies on each group being sorted already: its front is then its smallest path. A file is in
    // one group only, so distinct paths leave no ties.
    std::sort(groups.begin(), groups.end(), [&](const auto &a, const auto &b) {
        return plan.files[a.front()].relPath < plan.files[b.front()].relPath;
    });
    return groups;
}

TruthSummary summarise(const Plan &plan, const std::vector<std::vector<size_t>> &groups)
{
    TruthSummary s;
    std::map<int64_t, int64_t> perSize;
    for (const FileTask &task : plan.files) {
        ++s.files;
        s.bytes += task.recipe.size;
        ++perSize[task.recipe.size];
    }
    // Sizes 0, 0, 5, 5, 5, 7 add 0 * 2 + 5 * 3 = 15; the lone 7 adds nothing.
    for (const auto &entry : perSize) {
        if (entry.second > 1)
            s.sameSizeBytes += entry.first * entry.second;
    }
    s.groups = int64_t(groups.size());
    for (const auto &group : groups) {
        s.groupedFiles += int64_t(group.size());
        for (size_t i : group)
            s.emptyInGroups += plan.files[i].recipe.size == 0;
    }
    return s;
}

bool writeTruth(const std::string &file, const Plan &plan,
                const std::vector<std::vector<size_t>> &groups, const TruthSummary &s,
                std::string *error)
{
    FILE *out = std::fopen(file.c_str(), "w");
    if (!out) {
        *error = file + ": " + std::strerror(errno);
        return false;
    }
    std::fprintf(out, "# treegen truth: groups of files a search must report, "
                      "paths relative to tree/, groups separated by a blank line\n");
    std::fprintf(out, "# profile: %s\n", plan.profile.c_str());
    std::fprintf(out, "# seed: %llu\n", static_cast<unsigned long long>(plan.seed));
    std::fprintf(out, "# key: %s\n", plan.key == TruthKey::Name ? "name" : "content");
    std::fprintf(out, "# files: %lld\n", static_cast<long long>(s.files));
    std::fprintf(out, "# folders: %zu\n", plan.dirs.size());
    int64_t hardLinks = 0;
    for (const LinkTask &link : plan.links)
        hardLinks += link.kind == LinkKind::Hard;
    // Links are second paths the search leaves out: they are in no group.
    std::fprintf(out, "# hard-links: %lld\n", static_cast<long long>(hardLinks));
    // Every link that is not hard counts here, so the two link lines add up to plan.links.
    std::fprintf(out, "# folder-links: %lld\n", static_cast<long long>(int64_t(plan.links.size()) - hardLinks));
    std::fprintf(out, "# bytes: %lld\n", static_cast<long long>(s.bytes));
    std::fprintf(out, "# same-size-bytes: %lld\n", static_cast<long long>(s.sameSizeBytes));
    std::fprintf(out, "# groups: %lld\n", static_cast<long long>(s.groups));
    std::fprintf(out, "# grouped-files: %lld\n", static_cast<long long>(s.groupedFiles));
    std::fprintf(out, "# grouped-empty-files: %lld\n", static_cast<long long>(s.emptyInGroups));
    // These counters were kept while the plan was built, whereas the group figures above come from
    // the groups passed in, so the two can be compared.
    std::fprintf(out, "# planned: %lld copies, %lld decoys, %lld empty files, %lld same-name files\n",
                 static_cast<long long>(plan.copies), static_cast<long long>(plan.decoys),
                 static_cast<long long>(plan.empties), static_cast<long long>(plan.sameNames));
    // The blank line goes before each group, so it also parts the header from the first one.
    for (const auto &group : groups) {
        std::fputc('\n', out);
        for (size_t i : group)
            std::fprintf(out, "%s\n", plan.files[i].relPath.c_str());
    }
    if (std::fclose(out) != 0) {
        *error = file + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
