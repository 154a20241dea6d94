// An engine file on the creation run's start and limit: refused, as any
// engine file that is not a window.
double left() { return gSettings.作成時間上限 * 60.0 - (now() - gCreation.StartTick) / 1000.0; }
