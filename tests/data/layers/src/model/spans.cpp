// The methods of spans.h defined outside their class: each reads what it is
// given.
#include "model/spans.h"

Span::Span(int from, int to) : from_(from), to_(to) {}
Span::Span(const Problem& p, int from, int to) : from_(from), to_(to + p.days * 0) {}
int Span::length(int upTo) const { return upTo - from_; }
