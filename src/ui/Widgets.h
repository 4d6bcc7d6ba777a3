#pragma once
// Small pieces every page uses: game text and file names to Qt text, the
// pages' fonts, titles, value labels, buttons and the blue heading bands.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <string>

class QFrame;
class QPushButton;

namespace kelvo {

// The heading bands' fill and border.
inline const QColor BandColour(58, 109, 165);
inline const QColor BandBorder(10, 36, 106);

// Game text is single-byte Latin-1.
inline QString Latin1(const std::string& S) {
  return QString::fromLatin1(S.data(), static_cast<qsizetype>(S.size()));
}

// File names as the system's bytes, and back.
std::string FileNameBytes(const QString& S);
QString FileNameText(const std::string& S);

// The pages' one proportional font family (the desktop's), at a size in
// pixels; fixed-pitch texts use FixedPitchFont.
QFont PageFont(int Pixels, bool Bold = false);
// The first of Courier New, DejaVu Sans Mono, Liberation Mono, the system's
// fixed-pitch font and fontconfig's "monospace" whose columns line up
// (LinesUpColumns), at Pixels (0: the font's own size).
QFont FixedPitchFont(int Pixels = 0);
// "i", "W" and "0" are equally wide in Font, so fixed columns line up.
bool LinesUpColumns(const QFont& Font);
// A page's bold 16-pixel title.
QLabel* PageTitle(const QString& Text, QWidget* Parent);
// A label whose text, when it does not fit, is shown cut with "…" and in
// full in its tooltip, under the hint the label has of its own. text() is
// always the whole text.
class TElidedLabel : public QLabel {
  Q_OBJECT

public:
  using QLabel::QLabel;
  // The text as painted at the label's present width.
  QString ShownText() const;
  bool Elided() const { return ShownText() != text(); }
  // What hovering shows: the hint, and the whole text when it is cut.
  QString HintText() const;
  // Any width: the text is cut rather than widening the page.
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* Event) override;
  bool event(QEvent* Event) override;
};

// A named label of fixed width for a value, vertically centred, cut with
// "…" when its value is too long.
QLabel* ValueLabel(const char* Name, int Width, QWidget* Parent,
                   Qt::Alignment Align = Qt::AlignRight);
// A caption before a value: cut with "…" rather than holding the page wide.
QLabel* CaptionLabel(const QString& Text, QWidget* Parent);
// A named push button of fixed size.
QPushButton* FixedButton(const char* Name, const QString& Text, int Width, int Height,
                         QWidget* Parent);
// A sunken horizontal rule between groups of rows.
QFrame* SunkenRule(QWidget* Parent);

// A heading strip: a filled, bordered rectangle with a white 13-pixel caption.
class TBand final : public QWidget {
public:
  TBand(const QString& Caption, QWidget* Parent);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QString FCaption;
};

} // namespace kelvo
