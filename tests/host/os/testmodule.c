/* A loadable module for the module tests. */
int test_module_answer(void) { return 42; }
