#pragma once
// A small button of the skinned title bar, its glyph painted in code.

#include "platform/skory/skin.h"

#include <QAbstractButton>

class TitleButton : public QAbstractButton {
  Q_OBJECT

public:
  enum class Glyph { Close, OnTop };

  TitleButton(Glyph glyph, QWidget* parent = nullptr);

  void setSkin(const skory::Skin& skin);
  // A switched-on button shows its glyph in the skin's accent colour.
  void setSwitchedOn(bool on);
  bool isSwitchedOn() const { return m_on; }

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  void paintClose(QPainter& painter, const QRectF& box);
  void paintPin(QPainter& painter, const QRectF& box);

  Glyph m_glyph;
  skory::Skin m_skin;
  bool m_on = false;
};
