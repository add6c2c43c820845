// A process that writes one line and ends: what start-up costs at the least.
#include <cstdio>

int main() { return std::fputs("hello, world\n", stdout) < 0 ? 1 : 0; }
