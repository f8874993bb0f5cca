/*
 * A using-directive in an unnamed namespace, whose names reach outside it.
 */
#include <string>

namespace {

using namespace std;

string Name() { return "reaches the files after it"; }

}  // namespace
