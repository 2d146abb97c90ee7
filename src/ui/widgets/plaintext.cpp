/*
 * Both helpers settle the text format before Qt shows the text, so Qt does not guess it from the
 * content.
 */
#include "ui/widgets/plaintext.h"

#include <QTextDocument>

namespace plaintext {

QString toolTip(const QString& text) {
  // Text such as "<b>x" comes back escaped as rich text; ordinary text passes through unchanged.
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

QMessageBox::StandardButton message(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, caption, text, buttons);
  box.setTextFormat(Qt::PlainText);
  // With NoButton, QMessageBox picks the default button itself.
  if (defaultButton != QMessageBox::NoButton)
    box.setDefaultButton(defaultButton);
  return QMessageBox::StandardButton(box.exec());
}

}  // namespace plaintext
