#pragma once
// The base of the small borderless notice windows that pop up in the corner
// of the screen: a black title panel with the caption, a framed body below
// it, dragging from anywhere, flat buttons, and labels that take their text
// as plain text only (titles and descriptions come from outside).
//
// Build the controls on body() at their design places (relative to the
// body), grow the window for a word-wrapped label with growFor(), then call
// placeInCorner() before showing. The window is shown without taking the
// keyboard focus, so a keystroke meant for another window cannot answer it,
// and no button is the default.

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPoint>
#include <QRect>

class QLabel;
class QPushButton;

class PopupWindow : public QDialog {
  Q_OBJECT
public:
  static constexpr int titleHeight = 25;
  static constexpr int cornerMargin = 15;

  // `clientSize` is the whole window at design, title panel included.
  PopupWindow(const QString& caption, QSize clientSize, const QColor& bodyColour, QWidget* parent = nullptr);

  QWidget* body() const { return m_body; }
  QLabel* titleLabel() const { return m_title; }

  // A plain-text label at its design place on the body.
  QLabel* addLabel(const QRect& place, const QString& text, const QColor& colour, bool bold);
  // A flat button: white bold text on black, `accent` when focused, pressed
  // or under the mouse.
  QPushButton* addButton(const QRect& place, const QString& text, const QColor& accent);

  // Sets the label's text word-wrapped at `width` and grows the window by
  // `lineGrowth` pixels for each of its lines (one at least), and by more
  // only where the font's lines are so tall that the text would otherwise
  // run into `below`. The window never grows beyond the work area. Moves
  // `below` down by the growth and returns it.
  int growFor(QLabel* label, const QString& text, int width, const QList<QWidget*>& below,
              int lineGrowth = 11);

  // The lower right corner of the work area, `cornerMargin` pixels from its
  // right and bottom edges.
  void placeInCorner();

  // Tahoma where it exists, else the nearest sans-serif, 8 points (11 px).
  static QFont noticeFont(bool bold);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QRect workArea() const;

  QLabel* m_title;
  QWidget* m_body;
  QPoint m_dragOffset;
  bool m_dragging = false;
};
