// Member functions handed to Qt as handlers are refused outside the
// handlers' guard: a pointer to one after a context or without one, one
// picked by qOverload, one named by SLOT(...), a timer's and an invoked one
// (by pointer or by name). One in guardedSlot, one whose comment says why
// it needs none and the signal a connect names first pass.
void frmMembers::Form_Load()
{
    connect(cmdCancel, &QPushButton::clicked, this, &frmMembers::cmdCancel_Click);
    connect(spnDays, qOverload<int>(&QSpinBox::valueChanged), this, qOverload<int>(&frmMembers::spnDays_Change));
    connect(cmdOK, SIGNAL(clicked()), this, SLOT(cmdOK_Click()));
    connect(&timer_, &QTimer::timeout, &frmMembers::Timer_Tick);
    QTimer::singleShot(0, this, &frmMembers::Timer_Begin);
    QMetaObject::invokeMethod(this, &frmMembers::Timer_Begin, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, "Timer_Begin", Qt::QueuedConnection);
    connect(cmdPrint, &QPushButton::clicked,
            this, &frmMembers::cmdPrint_Click);
    connect(cmdHelp, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frmMembers.cmdHelp_Click"), std::bind(&frmMembers::cmdHelp_Click, this)));
    // not a command: the two lists scroll together
    connect(lstA->verticalScrollBar(), &QScrollBar::valueChanged, lstB->verticalScrollBar(), &QScrollBar::setValue);
    connect(&loop_, &QEventLoop::aboutToQuit, &Model::instance(), &Model::flush);  // guarded by flush
    connect(lstNames, &QListWidget::currentRowChanged, this, guardedSlot(QStringLiteral("frmMembers.lstNames_Click"),
                                                                           [this](int row) { lstNames_Click(row); }));
}
