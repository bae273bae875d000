#include <cstdio>

int main()
{
    std::fputs("Tarvolin: the core library is being built; there is no program to start yet.\n", stdout);
    return 0;
}
