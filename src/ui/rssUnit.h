#pragma once
// TRssForma: the notice of a new podcast episode, in the lower right corner.
// "&Tak" opens the episode's web link, "&Nie" just closes.

#include "ui/widgets/popupwindow.h"

class QLabel;
class QPushButton;

class TRssForma : public PopupWindow {
  Q_OBJECT
public:
  static constexpr QSize designSize{317, 152};

  // PokazNowaAudycje: shows one notice modally and frees it when it has
  // closed. A second notice raised meanwhile opens over the first.
  static void PokazNowaAudycje(const QString& link, const QString& title);

  TRssForma(const QString& link, const QString& title, QWidget* parent = nullptr);

  QLabel* OpisLabel() const { return m_opis; }
  QPushButton* TakButton() const { return m_tak; }
  QPushButton* NieButton() const { return m_nie; }

private:
  void TakButtonClick();

  QString m_link;
  QLabel* m_opis;
  QLabel* m_potwierdzenie;
  QPushButton* m_tak;
  QPushButton* m_nie;
};
