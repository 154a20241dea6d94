// Derives from and creates Qt text widgets on the heap, through make_unique and as locals, beside
// mentions that create none: pointers, signals, comments and literals.
class QTextEdit;
class Note : public QPlainTextEdit {
};
struct Help final : private ::QTextBrowser {
};
void build(QWidget* p, QPlainTextEdit* given)
{
    auto* a = new QPlainTextEdit(p);
    auto* b = new ::QTextEdit(p);
    auto c = std::make_unique<QTextBrowser>(p);
    QPlainTextEdit d(p);
    QTextEdit 説明;
    QPlainTextEdit* e = nullptr;
    // The cast creates no widget; it gives null when p is not a QTextEdit.
    auto* f = qobject_cast<QTextEdit*>(p);
    given->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(given, &QPlainTextEdit::textChanged, p, [] {});
    auto* g = new PlainTextBox(p);  // not new QPlainTextEdit(p)
    // Only text: the literal constructs nothing.
    const char* s = "new QTextEdit(p)";
    /* QTextEdit kept; */
}
class Box : public PlainTextBox {
    QPlainTextEdit* box_ = nullptr;
    friend class QTextEdit;
};
void lines(QWidget* p, QLineEdit* given)
{
    auto* h = new QLineEdit(p);
    QLineEdit i(p);
    // Here the limit goes before the parent.
    auto* j = new LineBox(text_box::kNoLimit, p);  // not new QLineEdit(p)
    given->setMaxLength(10);
    connect(given, &QLineEdit::textEdited, p, [] {});
}
class Line : public QLineEdit {
};
