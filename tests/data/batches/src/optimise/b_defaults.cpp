/*
 * Chains five file-local steps from the inside out: Lowered(20) takes off 5, 4, 3, 2 and 1 and
 * gives 5.
 */
namespace ros {

namespace {

struct Row {
    int v = 0;
};

bool operator==(Row a, Row b) { return a.v == b.v; }

int afterDefault(int v) { return v - 1; }
int afterTemplate(int v) { return v - 2; }
int afterOperator(int v) { return v - 3; }
int afterBraces(int v) { return v - 4; }
int afterCharacter(int v) { return v - 5; }

}  // namespace

int Lowered(int v) { return afterDefault(afterTemplate(afterOperator(afterBraces(afterCharacter(v))))); }

}  // namespace ros
