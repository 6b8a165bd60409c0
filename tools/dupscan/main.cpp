#include "dupscanmain.h"
#include "writelimit.h"

int main(int argc, char *argv[])
{
    // Results past `ulimit -f` are a failed write (status 1), not the end.
    failWritesPastFileSizeLimit();
    return dupscanMain(argc, argv);
}
