#ifndef UNPRIVILEGEDSCOPE_H
#define UNPRIVILEGEDSCOPE_H

#include <QString>

// One file per platform: unprivilegedscope_posix.cpp, unprivilegedscope_win.cpp.

// Runs the calling code with the effective user of nobody when it is root,
// so permission bits hold; restores it at the end of the scope.
class UnprivilegedScope
{
public:
    UnprivilegedScope();
    ~UnprivilegedScope();
    UnprivilegedScope(const UnprivilegedScope &) = delete;
    UnprivilegedScope &operator=(const UnprivilegedScope &) = delete;

private:
    bool switched = false;
};

// Lets nobody reach path and everything above it inside the sandbox.
void openUpForOthers(const QString &sandboxRoot, const QString &path);

#endif
