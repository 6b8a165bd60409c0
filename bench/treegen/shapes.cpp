#include "shapes.h"

#include "stream.h"

#include <algorithm>

namespace {

constexpr int64_t KiB = 1024;
// Files per folder where a shape spreads its files, so that no folder is
// large unless the shape is about a large folder.
constexpr int64_t perFolder = 1000;
constexpr int deepLevels = 1500;

class ShapeBuilder
{
public:
    ShapeBuilder(uint64_t seed, Plan *plan)
        : rng(mix64(seed) ^ 0x7368617065ULL), streams(mix64(seed + 1)), plan(plan)
    {
    }

    Recipe content(int64_t size)
    {
        Recipe r;
        r.stream = streams.next();
        r.size = size;
        return r;
    }

    size_t addDir(const std::string &path)
    {
        plan->dirs.push_back(path);
        return plan->dirs.size() - 1;
    }

    void addFile(const std::string &path, const Recipe &recipe) { plan->files.push_back({path, recipe}); }

    // The folder of the i-th of count spread files, made when first needed.
    std::string spreadDir(const std::string &stem, int64_t i)
    {
        const std::string dir = stem + std::to_string(i / perFolder);
        if (i % perFolder == 0)
            addDir(dir);
        return dir;
    }

    // Every hundredth file repeats an earlier one, so each shape has groups.
    bool repeats(int64_t i) const { return i > 0 && i % 100 == 0; }

    void sameSize(int64_t n)
    {
        // Past the whole-file sample: equal first and last 4 KiB, and a
        // middle 4 KiB of its own (or of the file before it).
        const Recipe base = content(20 * KiB);
        uint64_t previous = 0;
        for (int64_t i = 0; i < n; ++i) {
            Recipe r = base;
            r.patch = Patch::Middle4K;
            r.patchStream = repeats(i) ? previous : streams.next();
            previous = r.patchStream;
            addFile(spreadDir("part_", i) + "/f" + std::to_string(i) + ".bin", r);
            plan->copies += repeats(i);
        }
    }

    void empty(int64_t n)
    {
        for (int64_t i = 0; i < n; ++i)
            addFile(spreadDir("empty_", i) + "/e" + std::to_string(i) + ".txt", content(0));
        plan->empties = n;
    }

    void deep()
    {
        // Two files a level; every hundredth level repeats the first level's.
        std::string dir;
        Recipe first;
        for (int level = 0; level < deepLevels; ++level) {
            dir += dir.empty() ? "d" : "/d";
            addDir(dir);
            const Recipe r = repeats(level) ? first : content(rng.range(1, 4 * KiB));
            if (level == 0)
                first = r;
            plan->copies += repeats(level);
            addFile(dir + "/a" + std::to_string(level) + ".txt", r);
            addFile(dir + "/b" + std::to_string(level) + ".dat", content(rng.range(1, 4 * KiB)));
        }
    }

    void wide(int64_t n)
    {
        std::vector<Recipe> made;
        for (int64_t i = 0; i < n; ++i) {
            const std::string dir = "w" + std::to_string(i);
            addDir(dir);
            // One of 256 sizes, as fewSizes in profiles.cpp.
            Recipe r = content(1 + (4 * KiB - 1) * rng.range(0, 255) / 255);
            if (repeats(i)) {
                r = made[size_t(rng.range(0, int64_t(made.size()) - 1))];
                ++plan->copies;
            }
            made.push_back(r);
            addFile(dir + "/f" + std::to_string(i) + ".dat", r);
        }
    }

    // Hard links to a few files of the top folder, and symbolic links to a few
    // folders. The linked files and folders come first in collection order
    // (the top folder's own files, then a_real_ before links_ and
    // z_dirlinks), so the search reports them and never a link.
    void links(int64_t n)
    {
        constexpr int targets = 16; // eight pairs of equal files
        for (int t = 0; t < targets; t += 2) {
            const Recipe r = content(4 * KiB);
            addFile("t" + std::to_string(t) + ".bin", r);
            addFile("t" + std::to_string(t + 1) + ".bin", r);
            ++plan->copies;
        }
        constexpr int realDirs = 10;
        for (int d = 0; d < realDirs; ++d) {
            const std::string dir = "a_real_" + std::to_string(d);
            addDir(dir);
            for (int f = 0; f < 10; ++f)
                addFile(dir + "/r" + std::to_string(f) + ".dat", content(rng.range(1, 4 * KiB)));
        }
        const int64_t hard = n - n / 10;
        for (int64_t i = 0; i < hard; ++i) {
            plan->links.push_back({spreadDir("links_", i) + "/h" + std::to_string(i) + ".bin",
                                   "t" + std::to_string(i % targets) + ".bin", LinkKind::Hard});
        }
        addDir("z_dirlinks");
        for (int64_t i = 0; i < n - hard; ++i) {
            plan->links.push_back({"z_dirlinks/l" + std::to_string(i),
                                   "../a_real_" + std::to_string(i % realDirs), LinkKind::Symbolic});
        }
    }

private:
    Rng rng;
    Rng streams;
    Plan *plan;
};

struct Shape
{
    const char *name;
    int64_t files;
};

const Shape shapes[] = {{"same-size", 10000}, {"empty", 50000}, {"deep", 2 * deepLevels},
                        {"wide", 10000},      {"links", 10000}};

} // namespace

std::vector<std::string> shapeNames()
{
    std::vector<std::string> names;
    for (const Shape &s : shapes)
        names.push_back(s.name);
    return names;
}

bool buildShapePlan(const std::string &shape, uint64_t seed, int64_t fileCount, Plan *plan)
{
    const auto found = std::find_if(std::begin(shapes), std::end(shapes),
                                    [&](const Shape &s) { return shape == s.name; });
    if (found == std::end(shapes))
        return false;
    plan->profile = found->name;
    plan->seed = seed;
    plan->key = TruthKey::Content;
    plan->dirs.push_back(std::string());
    const int64_t n = fileCount > 0 ? fileCount : found->files;
    ShapeBuilder builder(seed, plan);
    if (shape == "same-size")
        builder.sameSize(n);
    else if (shape == "empty")
        builder.empty(n);
    else if (shape == "deep")
        builder.deep();
    else if (shape == "wide")
        builder.wide(n);
    else
        builder.links(n);
    return true;
}
