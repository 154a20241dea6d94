// An engine file on the loaded model: refused. A comment that names
// CurrentRoster() is no call.
/* Nor is CurrentRoster () in a block comment. */
void pass() { run(CurrentProblem (), roster); }
// Nor is gSettings in a comment a use.
