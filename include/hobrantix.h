/* Hobrantix: a linear-programming solver that reads a problem from a file and writes a report.
 *
 * The library keeps some state between calls and is not reentrant: call it from one thread at a
 * time. It prints its progress on standard output. An error in the input file prints a message
 * there and ENDS THE PROCESS with exit status 3.
 */
#ifndef HOBRANTIX_H
#define HOBRANTIX_H

#ifdef __cplusplus
extern "C" {
#endif

/* Solves the problem in `input_file` and writes the report to `results_file`. The file "x.dat" of
 * the current directory is emptied, and receives the solution if there is an optimum. Returns
 *
 *    0   the problem was processed; the report tells whether it has an optimum
 *   10   the input file cannot be read
 *   20   the results file cannot be created or written
 *    3   "x.dat" cannot be created or written
 *
 * The three files must be different ones.
 */
__attribute__((visibility("default"))) int Lppasscmd(const char* input_file,
                                                     const char* results_file);

#ifdef __cplusplus
}
#endif

#endif
