/* The bare line scan: reads a file line by line with fgets and counts the lines, nothing
 * else. The floor every conversion is timed against. Usage: pvconv_bare_scan FILE */
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: pvconv_bare_scan FILE\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "r");
    if (!file) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    char line[4096];
    long lines = 0;
    while (fgets(line, sizeof line, file)) ++lines;
    fclose(file);
    printf("%ld lines\n", lines);
    return 0;
}
