/*
 * Using-directives kept inside a named namespace and a function body.
 */
#include <string>

namespace allowed_test {

using namespace std;

string Name() { return "stays in its file"; }

}  // namespace allowed_test

void Scoped() {
    using namespace std;
    string name;
}
