// An engine file that names process-wide state after a prefixed character
// literal on the same line: the literal ends at its closing quote, so the
// name is refused.
int digitOf(QChar c) { return c == u'0' ? 0 : gSettings.base; }
