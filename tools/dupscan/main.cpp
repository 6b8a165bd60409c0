#include "dupscanmain.h"

int main(int argc, char *argv[])
{
    return dupscanMain(argc, argv);
}
