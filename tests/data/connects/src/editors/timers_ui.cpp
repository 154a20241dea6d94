// A window's timers and connections: a lambda a timer or a signal starts
// outside the handlers' guard is refused; one in guardedSlot and one whose
// comment says why it needs none (a lambda, a member function) pass.
void frmSample::Form_Load()
{
    QTimer::singleShot(10, this, [this] { Timer_Begin(); });
    QTimer::singleShot(10, this, guardedSlot(QStringLiteral("frmSample.Timer_Begin"), [this] { Timer_Begin(); }));
    QTimer::singleShot(0, this, [this] { focusFirst(); });  // not a command
    // guarded by RunCommand
    QTimer::singleShot(0, this, [this] { RunCommand(QStringLiteral("cmdOK")); });
    QTimer::singleShot(0, this, &frmSample::focusFirst);  // not a command
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        cmdOK_Click();
    });
}
