/* The smallest useful host: sends lines to the engine and shows what comes back. */
#include <stdio.h>
#include <stdlib.h>

#include "durvomat.h"

static void show_results(void) {
  FILE* results = fopen("results.out", "r");
  if (!results) return;
  for (int c; (c = getc(results)) != EOF;) putchar(c);
  fclose(results);
}

int main(void) {
  const char* lines[] = {"$x := 1;;10", "sum(cols($x))", "$y + 1"};
  for (size_t i = 0; i < sizeof lines / sizeof *lines; ++i) {
    char* status = CallStatEngine(lines[i]);
    if (!status) return EXIT_FAILURE;
    printf("%-16s %s\n", lines[i], status);
    free(status);
    show_results();
  }
  return EXIT_SUCCESS;
}
