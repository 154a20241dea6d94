// A window's timers and connections: a lambda a timer or a signal starts
// outside the handlers' guard is refused; one in guardedSlot, one whose
// comment says why it needs none and a member function are let through.
void frmSample::Form_Load()
{
    QTimer::singleShot(10, this, [this] { Timer_Begin(); });
    QTimer::singleShot(10, this, guardedSlot(QStringLiteral("frmSample.Timer_Begin"), [this] { Timer_Begin(); }));
    QTimer::singleShot(0, this, [this] { focusFirst(); });  // not a command
    // guarded by RunCommand
    QTimer::singleShot(0, this, [this] { RunCommand(QStringLiteral("cmdOK")); });
    QTimer::singleShot(0, this, &frmSample::focusFirst);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        cmdOK_Click();
    });
}
