#pragma once
// The skinned title bar: the caption, the always-on-top button and the
// close button. A press on the bar itself moves the window.

#include "platform/skory/skin.h"

#include <QWidget>

class TitleButton;

class TitleBar : public QWidget {
  Q_OBJECT

public:
  explicit TitleBar(QWidget* parent = nullptr);

  void setCaption(const QString& caption);
  QString caption() const { return m_caption; }
  void setSkin(const skory::Skin& skin);

  TitleButton* onTopButton() const { return m_onTop; }
  TitleButton* closeButton() const { return m_close; }

Q_SIGNALS:
  void closeClicked();
  void onTopReleased();  // a mouse button released over the always-on-top button

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QString m_caption;
  skory::Skin m_skin;
  TitleButton* m_onTop;
  TitleButton* m_close;
};
