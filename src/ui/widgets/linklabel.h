#pragma once
// A link label: bold dark-blue text, underlined while the mouse is over it,
// that reports a click. It shows its caption as plain text.
//
// The underline is the font's, switched on entering and off leaving: a style
// sheet's text-decoration does not reach a label's font.

#include <QLabel>

class LinkLabel : public QLabel {
  Q_OBJECT

public:
  explicit LinkLabel(const QString& caption, QWidget* parent = nullptr);

Q_SIGNALS:
  void clicked();

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void setUnderlined(bool underlined);
};
