#include "app/data_window_ui.h"

#include "app/custom_query.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/qt_ui_ui.h"
#include "platform/ui/text_box_ui.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace ros {

frmData::frmData(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmData"));
    setWindowTitle(QStringLiteral("CSV Data"));
    resize(692, 375);  // 10380 x 5625 twips
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* bar = new QMenuBar(this);
    mnuFile = bar->addMenu(QStringLiteral("ファイル(&F)"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSaveAs = mnuFile->addAction(QStringLiteral("名前を付けて保存(&A)..."));
    mnuSaveAs->setObjectName(QStringLiteral("mnuSaveAs"));
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuSpc1"));
    mnuClose = mnuFile->addAction(QStringLiteral("閉じる(&C)"));
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    layout->setMenuBar(bar);

    // The text box fills the client area, also after every resize.
    txtData = new PlainTextBox(text_box::kLinesOfALineBox, this);
    txtData->setObjectName(QStringLiteral("txtData"));
    txtData->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font;
    font.setFamilies({QStringLiteral("MS Gothic"), QStringLiteral("ＭＳ ゴシック"), QStringLiteral("Noto Sans Mono CJK JP"),
                      QStringLiteral("IPAGothic"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(9.75);
    txtData->setFont(font);
    layout->addWidget(txtData);

    connect(mnuSaveAs, &QAction::triggered, this,
            guardedSlot(QStringLiteral("frmData.mnuSaveAs_Click"), [this] { mnuSaveAs_Click(); }));
    connect(mnuClose, &QAction::triggered, this,
            guardedSlot(QStringLiteral("frmData.mnuClose_Click"), [this] { mnuClose_Click(); }));
}

void frmData::setText(const QString& text)
{
    QString t = text;
    txtData->setPlainText(t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString frmData::text() const { return txtData->toPlainText(); }

void frmData::mnuSaveAs_Click()
{
    // The text box holds plain line feeds; the file gets CR LF.
    QString t = text();
    SaveDataText(t.replace(u'\n', QStringLiteral("\r\n")));
}

void frmData::mnuClose_Click() { close(); }

void ShowDataWindow(const QString& text)
{
    frmData w;
    w.setText(text);
    ExecDialog(w);
}

void InstallDataWindow(QtUi& ui)
{
    ui.setDecider(QStringLiteral("frmData"), [](const Value& request) {
        ShowDataWindow(request.toText());
        return Value();
    });
}

}  // namespace ros
