#ifndef FILESIZELIMIT_H
#define FILESIZELIMIT_H

// Makes every write of this process past `bytes` into a file fail, as a full
// disk would, until release() or destruction. Files already larger are not
// touched; only growing a file fails.
class FileSizeLimit
{
public:
    static bool isSupported();

    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    bool isActive() const { return active; }
    void release();

    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    bool active = false;
    unsigned long long previousSoft = 0;
    unsigned long long previousHard = 0;
    void (*previousHandler)(int) = nullptr;
};

#endif
