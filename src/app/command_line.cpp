#include "app/command_line.h"

namespace ros {

namespace {

// Qt's own options of a widget application (one or two dashes), which Qt
// takes out of the command line itself: those that take the next word as
// their value, and those that stand alone. A value may also follow "=".
const char* const kQtWithValue[] = {"platform",     "platformpluginpath", "platformtheme", "plugin",   "qwindowgeometry",
                                    "geometry",     "qwindowicon",        "icon",          "qwindowtitle", "title",
                                    "display",      "name",               "session",       "style",    "stylesheet",
                                    "qmljsdebugger"};
const char* const kQtAlone[] = {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability"};

// The option's name without its dashes and any "=value".
QString optionName(const QString& word)
{
    QString name = word.mid(word.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype eq = name.indexOf(QLatin1Char('='));
    return eq >= 0 ? name.left(eq) : name;
}

bool isQtOption(const QString& word, bool* takesNext)
{
    const QString name = optionName(word);
    const bool hasValue = word.contains(QLatin1Char('='));
    for (const char* o : kQtWithValue)
        if (name == QLatin1String(o)) {
            *takesNext = !hasValue;
            return true;
        }
    for (const char* o : kQtAlone)
        if (name == QLatin1String(o) && !hasValue) {
            *takesNext = false;
            return true;
        }
    return false;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& args)
{
    CommandLine out;
    QStringList names;
    bool onlyNames = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (onlyNames || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            names << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            onlyNames = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("-help")) {
            out.help = true;
        } else if (a == QLatin1String("--quit-after-start")) {
            out.quitAfterStart = true;
        } else {
            bool takesNext = false;
            if (!isQtOption(a, &takesNext)) {
                if (out.error.isEmpty()) out.error = QStringLiteral("不明なオプションです: ") + a;
                continue;
            }
            if (takesNext) {
                if (i + 1 >= args.size()) {
                    if (out.error.isEmpty()) out.error = QStringLiteral("オプションに値がありません: ") + a;
                } else {
                    ++i;
                }
            }
        }
    }
    out.sample = names.join(QLatin1Char(' ')).trimmed();
    return out;
}

QString UsageText()
{
    return QStringLiteral(
        "使い方: rostario [オプション] [作成例のファイル名]\n"
        "\n"
        "  作成例のファイル名   rezevu フォルダの作成例を開いて起動します（例: 病棟_30名.mdb、\n"
        "                       クリニック_10名.mdb）。省略すると作業中のデータベースで起動します。\n"
        "  --quit-after-start   起動が終わると通常の終了処理で終了し、起動にかかった時間を表示します\n"
        "  -h, --help           この使い方を表示して終了します\n"
        "  --                   これより後はすべてファイル名として読みます\n"
        "\n"
        "Qt の標準オプション（-platform offscreen、-style など）も使えます。\n"
        "不明なオプションは終了コード 2 で終了します。\n");
}

}  // namespace ros
