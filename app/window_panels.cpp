// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_panels.h"

#include "charts/cached_scroll_bar.h"

#include "modules/instruments.h"
#include "modules/page_builder.h"

#include <QCoreApplication>

namespace kuvar {

namespace {

// Plain-coloured labels on the dark top panel use this colour; the shared cue colours kLime and
// kGreen come from the header.
const QColor kAqua(0x00, 0xFF, 0xFF);
const QColor kRecordingText(0xE0, 0xE0, 0xE0);

// Builds the label through modules::Label, then makes its font bold and calls adjustSize() only
// after that, so the label is sized for the wider bold text and not clipped. Callers that never
// change the label again drop the returned pointer.
QLabel* PanelLabel(QWidget* parent, const char* name, int x, int y, const QString& text,
                   const QColor& colour, bool visible = true) {
    QLabel* label = modules::Label(parent, name, x, y, text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->adjustSize();
    modules::SetLabelColour(label, colour);
    label->setVisible(visible);
    return label;
}

} // namespace

void TTopPanel::Build(QWidget* window) {
    SCPanel1 = new QWidget(window);
    SCPanel1->setObjectName(QStringLiteral("SCPanel1"));
    // The panel spans the top 65 pixels; the left column's controls begin below it, at y 74 and
    // lower.
    SCPanel1->setGeometry(0, 0, 1136, 65);
    // A child QWidget paints its palette's Window colour only with autoFillBackground on; without
    // it the dark colour set next would not show.
    SCPanel1->setAutoFillBackground(true);
    QPalette dark = SCPanel1->palette();
    dark.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    SCPanel1->setPalette(dark);
    QWidget* p = SCPanel1;

    PanelLabel(p, "Label1", 11, 13, QStringLiteral("Port No"), kAqua);
    ePortNo = new TPortComboBox(p);
    // Unlike cbBaudrate, which Combo both creates and fills, the port box is made as a
    // TPortComboBox first and then given its place, with no fixed items and no initial text.
    modules::SetUpCombo(ePortNo, "ePortNo", 65, 10, 61, 21, {}, QString());
    PanelLabel(p, "Label4", 11, 37, QStringLiteral("Baudrate"), kAqua);
    // The four listed rates are the only choices offered, with 115200 selected at start.
    cbBaudrate = modules::Combo(p, "cbBaudrate", 65, 34, 61, 21,
                                {QStringLiteral("115200"), QStringLiteral("57600"),
                                 QStringLiteral("38400"), QStringLiteral("9600")},
                                QStringLiteral("115200"));
    btConnect = modules::ColourButton(p, "btConnect");
    imConnect = new QLabel(p);
    imConnect->setObjectName(QStringLiteral("imConnect"));
    imConnect->setToolTip(QStringLiteral("ComPort Open or Close"));
    // A 9 by 6 marker whose only text is its tooltip.
    imConnect->setGeometry(164, 26, 9, 6);
    lbComOpen = PanelLabel(p, "lbComOpen", 149, 48, QStringLiteral("ComOpen"), kGreen);
    btAC = modules::ColourButton(p, "btAC");
    lbAC = PanelLabel(p, "lbAC", 259, 49, QStringLiteral("KUVAR-AC"), kGreen);
    btGY = modules::ColourButton(p, "btGY");
    lbGY = PanelLabel(p, "lbGY", 345, 49, QStringLiteral("KUVAR-GY"), kGreen);
    AbColBitBtn1 = modules::ColourButton(p, "AbColBitBtn1");
    // Both IN labels start hidden, while the AC and GY labels show from the start.
    lbIN360 = PanelLabel(p, "lbIN360", 421, 49, QStringLiteral("KUVAR-IN360"), kGreen, false);
    AbColBitBtn2 = modules::ColourButton(p, "AbColBitBtn2");
    lbIN = PanelLabel(p, "lbIN", 518, 49, QStringLiteral("KUVAR-IN"), kGreen, false);
    btRecord = modules::ColourButton(p, "btRecord");
    // Made at x 0 because its width is known only after PanelLabel's adjustSize; it is moved on
    // the next line.
    lbRecord = PanelLabel(p, "lbRecord", 0, 49, QStringLiteral("REC"), kGreen);
    // Centres the label under btRecord using the geometry the button has at this point; a button
    // centre at x 700 with a 30 pixel label gives x 685.
    lbRecord->move(btRecord->geometry().center().x() - lbRecord->width() / 2, 49);
    // In the free band between the record button and Close; shown only while recording.
    lbRecordInfo = modules::Label(p, "lbRecordInfo", 0, 0, QString());
    // Plain text, so a file name containing markup characters is shown as typed.
    lbRecordInfo->setTextFormat(Qt::PlainText);
    lbRecordInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Starts 9 pixels past the button's right edge (QRect::right() is x + width - 1), with the
    // button's top and height, and is 340 pixels wide.
    lbRecordInfo->setGeometry(btRecord->geometry().right() + 9, btRecord->y(), 340,
                              btRecord->height());
    lbRecordInfo->setAccessibleDescription(
        QStringLiteral("Recording: the file, the time so far and the rows written"));
    modules::SetLabelColour(lbRecordInfo, kRecordingText);
    lbRecordInfo->hide();
    btClose = modules::ColourButton(p, "btClose");
    PanelLabel(p, "Label36", 1056, 48, QStringLiteral("Close"), kLime);
}

void TLeftColumn::Build(QWidget* window) {
    QWidget* p = window;
    edSend1 = modules::Edit(p, "edSend1", 12, 78, 197, 21, QString());
    bt360Send1 = modules::Button(p, "bt360Send1", 215, 74, 63, 25, QStringLiteral("Send"));
    edSend2 = modules::Edit(p, "edSend2", 12, 108, 197, 21, QString());
    bt360Send2 = modules::Button(p, "bt360Send2", 215, 105, 63, 25, QStringLiteral("Send"));
    edSend3 = modules::Edit(p, "edSend3", 12, 139, 197, 21, QString());
    bt360Send3 = modules::Button(p, "bt360Send3", 215, 135, 63, 25, QStringLiteral("Send"));
    modules::Label(p, "Label2", 11, 172, QStringLiteral("Send Message : "));
    leSendMessage = modules::Label(p, "leSendMessage", 91, 173, QString());
    // Widened to 190 pixels while keeping the height Label gave it.
    leSendMessage->resize(190, leSendMessage->height());
    btClear = modules::Button(p, "btClear", 208, 210, 73, 25, QStringLiteral("Clear"));
    // The design's spelling; the English interface spells it right.
    modules::Label(p, "Label8", 16, 222,
                   QCoreApplication::translate("kuvar::TLeftColumn", "Recive Value"));
    Memo1 = new QPlainTextEdit(p);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Receive log"));
    // The operator may type into the log too; nothing sends or reads what is typed.
    Memo1->setReadOnly(false);
    // Each received line keeps to one row; long lines scroll sideways instead of wrapping.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBar(new charts::TCachedScrollBar(Qt::Horizontal, Memo1));
    Memo1->setVerticalScrollBar(new charts::TCachedScrollBar(Qt::Vertical, Memo1));
    // With both bars always shown, the viewport keeps its size when the text first outgrows it, so
    // the layout does not shift as data arrives.
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the log for the next control.
    Memo1->setTabChangesFocus(true);
    // The log keeps the family of the other controls and changes only the point size.
    QFont memoFont = modules::ControlFont();
    memoFont.setPointSize(10);
    // A stream lays out hundreds of new lines a second; lines of Latin letters, digits and signs
    // look the same without the shaping engine (scripts that need it are still shaped).
    memoFont.setStyleStrategy(QFont::PreferNoShaping);
    Memo1->setFont(memoFont);
    Memo1->setGeometry(16, 240, 265, 441);
}

} // namespace kuvar
