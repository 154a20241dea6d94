// Free functions of the file handed to Qt as handlers are refused outside
// the handlers' guard: by their address or by their name, with a context or
// without one, picked by qOverload, a timer's and an invoked one. One in
// guardedSlot and one whose comment says why it needs none pass, and so
// does an object a constructor's initialisers name.
namespace {

void onClick()
{
    RunCommand(QStringLiteral("cmdOK"));
}

void onTick() { refresh(); }

}  // namespace

static void onValue(int days) { showDays(days); }

frmFree::frmFree(QWidget* parent) : QDialog(parent), timer_(this) {}

void frmFree::Form_Load()
{
    connect(cmdOK, &QPushButton::clicked, &onClick);
    connect(cmdOK, &QPushButton::clicked, this, onClick);
    QTimer::singleShot(0, this, &onTick);
    QTimer::singleShot(0, onTick);
    QMetaObject::invokeMethod(this, &onTick, Qt::QueuedConnection);
    connect(spnDays, qOverload<int>(&QSpinBox::valueChanged), this, qOverload<int>(&onValue));
    connect(cmdCancel, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frmFree.onClick"), &onClick));
    connect(cmdHelp, &QPushButton::clicked, this, &onTick);  // not a command
    QTimer::singleShot(0, &timer_, guardedSlot(QStringLiteral("frmFree.onTick"), onTick));
}
