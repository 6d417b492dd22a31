/*
 * Prints the program's name and its build-time version, then exits.
 */
#include <cstdio>

int main() {
    std::printf("Tagora, version %s\n", TAGORA_VERSION);
    return 0;
}
