#include "common/colour_codes.h"

namespace ros {

namespace {

// #RRGGBB of codes 1..45 (index 0 unused: black is given as 1 below).
constexpr quint32 kHex[kColourCodeCount] = {
    0x000000,
    // 1..15: the classic palette
    0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00,
    0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    // 16..45: the fixed table
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF,
    0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99,
    0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600,
};

}  // namespace

qint32 ColorCodeToRgb(int code)
{
    if (code == 0) return 1;
    if (code < 1 || code >= kColourCodeCount) return 0;
    const quint32 hex = kHex[code];
    return RgbValue(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
                    static_cast<int>(hex & 0xFF));
}

qint32 ComplementColor(qint32 colour)
{
    const qint64 v = colour;
    const qint64 red = v % 256;
    const qint64 green = (v / 256) % 256;
    const qint64 blue = v / 65536;
    return static_cast<qint32>((255 - red) + 256 * (255 - green) + 65536 * (255 - blue));
}

QString ColorToHtmlHex(qint32 colour)
{
    // BBGGRR as the runtime prints it, cut to six digits, then turned round.
    const QString bgr = (QStringLiteral("000000") + QString::number(static_cast<quint32>(colour), 16).toUpper()).right(6);
    return bgr.mid(4, 2) + bgr.mid(2, 2) + bgr.mid(0, 2);
}

int ExcelColorIndexToCode(int index)
{
    switch (index) {
    case 2: return 15;
    case 3: return 12;
    case 4: return 10;
    case 5: return 9;
    case 6: return 14;
    case 7: return 13;
    case 8: return 11;
    case 9: return 4;
    case 10: return 2;
    case 11: return 1;
    case 12: return 6;
    case 13: return 5;
    case 14: return 3;
    case 15: return 7;
    case 16: return 8;
    case 47: return 22;
    case 48: return 8;
    case 49: return 24;
    case 50: return 2;
    default: break;
    }
    if (index >= 17 && index <= 46) return index - 1;
    return 0;
}

}  // namespace ros
