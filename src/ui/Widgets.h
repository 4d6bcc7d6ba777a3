#pragma once
// Small pieces every page uses: game text to Qt text, the pages' fonts,
// titles and the blue heading bands.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <string>

class QLabel;

namespace kelvo {

// The heading bands' fill and border.
inline const QColor BandColour(58, 109, 165);
inline const QColor BandBorder(10, 36, 106);

// Game text is single-byte Latin-1.
inline QString Latin1(const std::string& S) {
  return QString::fromLatin1(S.data(), static_cast<qsizetype>(S.size()));
}

QFont ArialPixels(int Pixels, bool Bold = false);
// Courier New when the system has it, else its fixed-pitch font.
QFont FixedPitchFont(int Pixels = 0);
// A page's bold 16-pixel title.
QLabel* PageTitle(const QString& Text, QWidget* Parent);

// A heading strip: a filled, bordered rectangle with a white 13-pixel caption.
class TBand final : public QWidget {
public:
  TBand(const QString& Caption, QWidget* Parent);
  const QString& Caption() const { return FCaption; }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QString FCaption;
};

} // namespace kelvo
