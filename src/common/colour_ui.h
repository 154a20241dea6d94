// Colour values of the program (red in the low byte) as Qt colours, and the
// fonts that stand in for the Japanese system fonts the windows were
// designed with.
#pragma once

#include "common/colour_codes.h"

#include <QColor>
#include <QFont>

namespace ros {

inline QColor ToQColor(qint32 v) { return QColor(RedOf(v), GreenOf(v), BlueOf(v)); }
inline qint32 FromQColor(const QColor& c) { return RgbValue(c.red(), c.green(), c.blue()); }

// "ＭＳ ゴシック" (fixed pitch) and "ＭＳ Ｐゴシック" (proportional) at a
// point size; IPA Gothic where those are not installed.
QFont GothicFont(double pointSize, bool fixedPitch);

// Twips to pixels and back with the screen's twips per pixel.
int TwipsToPxX(double twips);
int TwipsToPxY(double twips);
int PxToTwipsX(int px);
int PxToTwipsY(int px);

}  // namespace ros
