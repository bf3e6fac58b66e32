/* durvomat: a statistics engine that is driven one line of text at a time.
 *
 * The engine keeps its state between calls and is not reentrant: call it from one thread at a
 * time. What a line prints is in the file "results.out" of the current directory when the call
 * returns. The directives exit, quit and stop end the process.
 */
#ifndef DURVOMAT_H
#define DURVOMAT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Runs one line of the command language (a null pointer is an empty line) and returns its status
 * text, which the caller releases with free():
 *
 *   |SUCC|0|!            nothing was reported
 *   |WARN|code|text|!    once for every warning, followed by at most one
 *   |FAIL|code|text|!    when the line failed
 *
 * Returns a null pointer only when not even that text can be allocated.
 */
__attribute__((visibility("default"))) char* CallStatEngine(const char* line);

/* The same, announcing each step on the console; for tracing a host's calls. */
__attribute__((visibility("default"))) char* CallStatEngineFromVCAppln(const char* line);

#ifdef __cplusplus
}
#endif

#endif
