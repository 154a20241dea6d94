#include <QString>

namespace ros {

namespace {

// An = that is no initialiser, and a prefixed character literal: the
// definitions after each are read as well.
int padded(int v, int width = 1) { return v * width; }

int afterDefault(int v) { return v + 1; }

template <typename T = int>
T zero() { return T{}; }

int afterTemplate(int v) { return v + 2; }

struct Cell {
    int v = 0;
};

bool operator==(Cell a, Cell b) { return a.v == b.v; }

int afterOperator(int v) { return v + 3; }

QString braced(QString s = {}, int n = [] { return 1; }()) { return s.repeated(n); }

int afterBraces(int v) { return v + 4; }

const QChar kZero = u'0';

int afterCharacter(int v) { return v + 5; }

}  // namespace

}  // namespace ros
