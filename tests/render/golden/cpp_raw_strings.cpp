#include <string>
// A raw string ends only at its own delimiter.
auto plain = R"(a "quoted" word)";
auto tagged = R"sql(SELECT ")" FROM t)sql";
int main() { return tagged.size() > 0 ? 0 : 1; }
