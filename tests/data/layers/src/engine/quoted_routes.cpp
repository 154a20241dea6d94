// An engine file that names the process-wide objects only in comments and
// literals, and reaches what a run has of its own: let through.
// seriesGenerator(), optimiser(), runHost(), gStats, ShiftAbbr(n)
/* #include "model/model_state.h" processingPanel().poll(); */
void pass(const Problem& p, RunContext& c, RunHost& host, qint32 kind)
{
    host.notice(QStringLiteral("seriesGenerator() optimiser() DoEvents() \" PollRun() gStats"));
    host.logResult(QString::fromUtf8(R"x(headlessRunHost() "shownBestShifts()" gLastEvents)x"));
    const char quote = '"';
    const char* text = "runHost() // optimisePanel()";
    const QString abbr = ShiftAbbr(p, kind) + ShiftAbbr(p, std::max(kind, 1)) + QLatin1Char('(');
    optimiser(c).bestShiftStoreBuilt();
    c.optimiser.passes += 1'000;
    VbRandom& gen = c.series();
    use(quote, text, abbr, gen, "ShiftAbbr(n)");
}
