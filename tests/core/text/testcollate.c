/* A collation module for the tests: the reverse of byte order. */
#include <string.h>

int vtCollate(const char* a, const char* b) { return strcmp(b, a); }
