// An optimiser file on the creation run's process-wide state: refused.
// Naming gModel in a comment is no use of it.
bool running() { return gCreation.running; }
