// Lambdas kept in a variable before Qt is handed them, and lambdas a window
// queues with invokeMethod: refused outside the handlers' guard; one wrapped
// where it is kept or where it is handed over, one whose comment says why it
// needs none (a member function's too) and a name only alike pass.
void frmKept::Form_Load()
{
    auto onOk = [this] { cmdOK_Click(); };
    connect(cmdOK, &QPushButton::clicked, this, onOk);
    std::function<void(int)> onRow = [this](int row) {
        showRow(row);
    };
    connect(grid, &QTableWidget::cellClicked, this,
            onRow);
    auto onCancel = [this] { cmdCancel_Click(); };
    connect(cmdCancel, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frmKept.cmdCancel_Click"), onCancel));
    auto onClose = guardedSlot(QStringLiteral("frmKept.cmdClose_Click"), [this] { cmdClose_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, onClose);
    // not a command: moves the focus
    auto focusFirst = [this] { txtName->setFocus(); };
    QTimer::singleShot(0, this, focusFirst);
    QMetaObject::invokeMethod(this, [this] { Timer_Begin(); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, guardedSlot(QStringLiteral("frmKept.Timer_Begin"), [this] { Timer_Begin(); }),
                              Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);  // not a command
    QMetaObject::invokeMethod(this, onOk, Qt::QueuedConnection);
    connect(cmdHelp, &QPushButton::clicked, this, &frmKept::onHelp);  // guarded by onHelp
}

void frmKept::wire()
{
    // an action of this function's own with the name of a lambda above
    auto* onRow = new QAction(this);
    connect(onRow, &QAction::triggered, this, guardedSlot(QStringLiteral("frmKept.refresh"), [this] { refresh(); }));
    handler_ = [this] { refresh(); };
}

void frmKept::wireLater()
{
    connect(cmdRefresh, &QPushButton::clicked, this, handler_);
}
