#pragma once
// Text from outside (the station, the schedule, a feed, a file) shown as
// written and never read as markup, in the widgets that would guess its
// format from the text: tool tips and message boxes. Labels that show such
// text are made with Qt::PlainText where they are built.

#include <QMessageBox>
#include <QString>

namespace plaintext {

// A tool tip that shows `text` as written: text that Qt would read as markup
// goes in as rich text saying the same, spaces and line breaks kept.
QString toolTip(const QString& text);

// A modal message box whose text is shown as written; the button chosen.
QMessageBox::StandardButton message(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

}  // namespace plaintext
