/* A QPlainTextEdit with inherited constructors, so callers pass the same arguments. */
class PlainTextBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
};
