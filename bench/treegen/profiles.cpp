/*
 * Turns a profile name, a seed and a file count into a Plan of folders, file names and content
 * recipes. PlanBuilder draws the folders first, then the empty files, then originals, each
 * followed by its copies, decoy and same-name files, until the target count is reached. Two
 * generators derived from the seed drive this, one for choices and one for content seeds. Adding,
 * dropping or reordering a draw therefore changes what the same seed gives from there on. Names
 * missing from the table here are passed on to buildShapePlan.
 */
#include "profiles.h"

#include "shapes.h"
#include "stream.h"

#include <algorithm>
#include <cmath>

namespace {

// The table below fills the fields by position, so a new field must go at the end with a default
// or be added to every row.
struct Profile
{
    const char *name;
    TruthKey key;
    // The default count, and also the base against which top-level folders and empty files are
    // scaled.
    int64_t files;
    int64_t minSize;
    int64_t maxSize;
    int64_t empties;
    // Depth of folders below the root; 0 leaves the root as the only folder.
    int levels;
    int fanoutLo;
    int fanoutHi;
    double copyChance; // chance that a new original gets copies
    int copiesLo;
    int copiesHi;
    double decoyChance; // chance that a new original gets one decoy
    std::vector<Patch> decoyKinds;
    double nameChance; // chance that a new name is reused in other folders
    int namesLo;
    int namesHi;
    bool mixedNames = false; // names in mixed case, Chinese and accented, some alike but for case
    // Sizes are one of 256 spread over the range, so that at every count
    // from 1,000 on nearly all files share their size with others (the
    // ones the search reads) and the bytes per file stay the same: with
    // every size in the range, the share would grow as files are added.
    bool fewSizes = false;
};

constexpr int64_t KiB = 1024;
constexpr int64_t MiB = 1024 * KiB;

const std::vector<Profile> &profiles()
{
    static const std::vector<Profile> table = {
        {"many-small", TruthKey::Content, 100000, 1, 64 * KiB, 100, 3, 6, 14,
         0.01, 1, 3, 0.01, {Patch::FirstByte, Patch::LastByte}, 0, 0, 0},
        {"few-large", TruthKey::Content, 200, 1 * MiB, 64 * MiB, 0, 2, 3, 5,
         0.18, 1, 2, 0.10, {Patch::Tail4K, Patch::MiddleByte}, 0, 0, 0},
        {"by-name", TruthKey::Name, 20000, 1, 16 * KiB, 20, 3, 4, 8,
         0.01, 1, 1, 0, {}, 0.04, 1, 3},
        {"million", TruthKey::Content, 1000000, 1, 1 * KiB, 500, 3, 16, 28,
         0.01, 1, 3, 0.01, {Patch::FirstByte, Patch::LastByte}, 0, 0, 0},
        // A camera import or a downloads folder: every file directly in the top folder.
        {"one-folder", TruthKey::Content, 100000, 1, 16 * KiB, 100, 0, 0, 0,
         0.01, 1, 3, 0.01, {Patch::FirstByte, Patch::LastByte}, 0, 0, 0, true, true},
    };
    return table;
}

const char *const dirWords[] = {"photos", "docs", "music", "src", "misc",
                                "backup", "work", "archive", "video", "share"};
const char *const fileWords[] = {"report", "img", "track", "note", "data",
                                 "scan", "draft", "clip", "page", "sheet"};
const char *const extensions[] = {"txt", "jpg", "png", "dat", "bin",
                                  "doc", "pdf", "mp3", "csv", "zip"};

const char *const mixedWords[] = {"IMG", "Photo", "report", "DSC", "Invoice", "mail",
                                  "照片", "文档", "会议记录", "截图", "报告",
                                  "café", "Ärger", "résumé", "Straße", "niño", "Øresund"};
const char *const mixedExtensions[] = {"jpg", "JPG", "png", "Pdf", "txt", "DOCX", "eml", "mp4"};

// range() includes both ends, hence N - 1. N is deduced from the array, so the word lists can grow
// without a change here, though that shifts the names a seed gives.
template <typename T, size_t N>
const T &pick(Rng &rng, const T (&items)[N])
{
    return items[rng.range(0, int64_t(N) - 1)];
}

// Bytes of multi-byte UTF-8 characters lie outside both ranges and stay as they are: "café"
// becomes "CAFé".
std::string flipAsciiCase(std::string name)
{
    for (char &c : name) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return name;
}

// Folder names carry their index, so siblings never clash.
void addDirs(Rng &rng, const Profile &p, double scale, const std::string &parent,
             int level, std::vector<std::string> *dirs)
{
    if (level == p.levels)
        return;
    int count = int(rng.range(p.fanoutLo, p.fanoutHi));
    // Only the top level follows the file count, which keeps the files per folder roughly steady.
    // At half the profile's count a draw of 6 gives 3 folders; tiny counts still get one.
    if (level == 0)
        count = std::max(1, int(std::lround(count * scale)));
    for (int i = 0; i < count; ++i) {
        std::string name = std::string(pick(rng, dirWords)) + "_" + std::to_string(i);
        std::string path = parent.empty() ? name : parent + "/" + name;
        // Stored before the recursion, so that each parent precedes its children in the list.
        dirs->push_back(path);
        addDirs(rng, p, scale, path, level + 1, dirs);
    }
}

class PlanBuilder
{
public:
    // The two generators need different starting values. Without the XOR, the choices of seed 2
    // would start from the same value as the content streams of seed 1, since both would use
    // mix64(2).
    PlanBuilder(const Profile &p, uint64_t seed, Plan *out)
        : profile(p), rng(mix64(seed) ^ 0x7265657467656eULL), streams(mix64(seed + 1)), plan(out)
    {
    }

    size_t randomDir() { return size_t(rng.range(0, int64_t(plan->dirs.size()) - 1)); }

    // The running number makes each name unique in the plan, so files with fresh names cannot
    // clash in a folder. With mixedNames, a waiting twin is handed out first: it reuses the number
    // of the name before it and differs only in case.
    std::string freshName()
    {
        if (!profile.mixedNames) {
            return std::string(pick(rng, fileWords)) + std::to_string(nextName++) + "."
                   + pick(rng, extensions);
        }
        if (!twin.empty())
            return std::move(twin);
        std::string word = pick(rng, mixedWords);
        if (rng.chance(0.3))
            word = flipAsciiCase(word);
        const char *const separators[] = {"_", " ", "-", ""};
        std::string name = word + pick(rng, separators) + std::to_string(nextName++) + "."
                           + pick(rng, mixedExtensions);
        // The next name then differs from this one only in case.
        if (rng.chance(0.02) && flipAsciiCase(name) != name)
            twin = flipAsciiCase(name);
        return name;
    }

    // The root is stored as an empty string; joining it with "/" would give its files a leading
    // slash.
    void add(size_t dir, const std::string &name, const Recipe &recipe)
    {
        const std::string &parent = plan->dirs[dir];
        plan->files.push_back({parent.empty() ? name : parent + "/" + name, recipe});
    }

    bool full() const { return int64_t(plan->files.size()) >= target; }

    int64_t newSize()
    {
        if (!profile.fewSizes)
            return rng.range(profile.minSize, profile.maxSize);
        // Multiplies before dividing, so that the top draw reaches maxSize. For 1 to 16384, draw 0
        // gives 1, draw 1 gives 1 + 16383 / 255 = 65 and draw 255 gives 16384.
        return profile.minSize + (profile.maxSize - profile.minSize) * rng.range(0, 255) / 255;
    }

    // Each call takes the next stream seed, so contents of equal size still differ; copies reuse
    // the Recipe instead.
    Recipe newContent(int64_t size)
    {
        Recipe r;
        r.stream = streams.next();
        r.size = size;
        return r;
    }

    // Adds at least one file, which lets the loop in build() end. Everything after the original
    // checks full() first, so the target is never overshot.
    void addOriginal()
    {
        const size_t dir = randomDir();
        const std::string name = freshName();
        const Recipe base = newContent(newSize());
        add(dir, name, base);

        if (rng.chance(profile.copyChance)) {
            // Folders that already hold this name. A copy landing in one of them gets a fresh
            // name, as two files would otherwise share a path.
            std::vector<size_t> nameDirs = {dir};
            const int copies = int(rng.range(profile.copiesLo, profile.copiesHi));
            for (int i = 0; i < copies && !full(); ++i) {
                const size_t copyDir = randomDir();
                // Same-name copies elsewhere are realistic, but would add name
                // groups to a profile whose truth is by name.
                const bool keepName = profile.key == TruthKey::Content
                                      && !std::count(nameDirs.begin(), nameDirs.end(), copyDir)
                                      && rng.chance(0.4);
                if (keepName)
                    nameDirs.push_back(copyDir);
                add(copyDir, keepName ? name : freshName(), base);
                ++plan->copies;
            }
        }
        if (!profile.decoyKinds.empty() && rng.chance(profile.decoyChance) && !full()) {
            Recipe decoy = base;
            decoy.patch = profile.decoyKinds[size_t(
                rng.range(0, int64_t(profile.decoyKinds.size()) - 1))];
            // Drawn for every kind of patch, even those that need no replacement bytes, so the
            // later stream seeds don't depend on the kind.
            decoy.patchStream = streams.next();
            add(randomDir(), freshName(), decoy);
            ++plan->decoys;
        }
        if (rng.chance(profile.nameChance)) {
            std::vector<size_t> used = {dir};
            const int extra = int(rng.range(profile.namesLo, profile.namesHi));
            for (int i = 0; i < extra && !full(); ++i) {
                size_t other = randomDir();
                // The limit of 100 redraws keeps this from looping forever when every folder has
                // the name. With two folders and extra at 3, the second round finds none free and
                // gives up.
                for (int tries = 0; std::count(used.begin(), used.end(), other) && tries < 100;
                     ++tries)
                    other = randomDir();
                if (std::count(used.begin(), used.end(), other))
                    break;
                used.push_back(other);
                add(other, name, newContent(newSize()));
                ++plan->sameNames;
            }
        }
    }

    void build(int64_t files)
    {
        target = files;
        const double scale = double(files) / double(profile.files);
        // The root has to be in the list before any file is added: randomDir() needs at least one
        // folder, and with levels at 0 this is the only one.
        plan->dirs.push_back(std::string());
        addDirs(rng, profile, scale, std::string(), 0, &plan->dirs);

        // Scales down but never up: with 100 empties per 100000 files, 10000 files get 10 and
        // 200000 still get 100.
        const int64_t empties = std::min<int64_t>(
            files, std::llround(double(profile.empties) * std::min(1.0, scale)));
        for (int64_t i = 0; i < empties; ++i)
            add(randomDir(), freshName(), newContent(0));
        plan->empties = empties;
        while (!full())
            addOriginal();
    }

private:
    // Refers into the static table, which outlives the builder.
    const Profile &profile;
    Rng rng;
    Rng streams;
    Plan *plan;
    int64_t target = 0;
    int64_t nextName = 0;
    std::string twin;
};

} // namespace

std::vector<std::string> profileNames()
{
    std::vector<std::string> names;
    for (const Profile &p : profiles())
        names.push_back(p.name);
    for (const std::string &shape : shapeNames())
        names.push_back(shape);
    return names;
}

// The table is searched before the shapes, so its entry wins if both have the name. A count of 0
// or less selects the profile's own; a shape receives the count unchanged.
bool buildPlan(const std::string &profile, uint64_t seed, int64_t fileCount, Plan *plan)
{
    for (const Profile &p : profiles()) {
        if (profile != p.name)
            continue;
        plan->profile = p.name;
        plan->seed = seed;
        plan->key = p.key;
        PlanBuilder(p, seed, plan).build(fileCount > 0 ? fileCount : p.files);
        return true;
    }
    return buildShapePlan(profile, seed, fileCount, plan);
}
