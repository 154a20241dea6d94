// The main window's analysis commands that the optimiser's windows open
// from a warning: the best-shift list's links and the run warnings list's
// marked lines. The commands live in the main window's command table, so
// the program installs the runner; until then a call tells that the
// report is missing.
#pragma once

#include <QString>

#include <functional>

namespace ros {

void setAnalysisCommandRunner(std::function<void(const QString& menuName)> run);
void RunAnalysisCommand(const QString& menuName);

// The menu item of a warning label of the best-shift list ("" for none,
// and for "休み数過不足", which the list shows itself).
QString AnalysisCommandOfBestShiftWarning(const QString& label);
// The menu item of a line name of the run warnings list ("" for none).
QString AnalysisCommandOfResultLine(const QString& name);

}  // namespace ros
