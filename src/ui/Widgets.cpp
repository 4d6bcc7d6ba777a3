/*
 * Supplies the text conversions, fonts and small widgets that pages are built from. The factory
 * functions return widgets owned by the parent they are given, through Qt's parent-child rule.
 * TElidedLabel bases its painting and its hint on one computation of the cut text, so the two
 * agree at any width. Fixed-pitch fonts are chosen by measuring glyphs, not by trusting a family
 * name.
 */
#include "ui/Widgets.h"

#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>

#include <vector>

namespace kelvo {

std::string FileNameBytes(const QString& S) {
  return QFile::encodeName(S).toStdString();
}

QString FileNameText(const std::string& S) {
  // The length is passed explicitly, so the conversion to QByteArray does not depend on a
  // terminating zero.
  return QFile::decodeName(QByteArray(S.data(), static_cast<qsizetype>(S.size())));
}

QFont PageFont(int Pixels, bool Bold) {
  QFont F = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  F.setPixelSize(Pixels);
  F.setBold(Bold);
  return F;
}

bool LinesUpColumns(const QFont& Font) {
  const QFontMetrics M(Font);
  const int Width = M.horizontalAdvance(QLatin1Char('i'));
  // The check for a positive width rejects a font that measures every glyph as 0, which would
  // otherwise count as equal widths.
  return Width > 0 && M.horizontalAdvance(QLatin1Char('W')) == Width &&
         M.horizontalAdvance(QLatin1Char('0')) == Width;
}

QFont FixedPitchFont(int Pixels) {
  // What the desktop calls fixed pitch is not always so (fontconfig's
  // "monospace" may give a font Qt does not take as one), and a family that
  // is not installed falls back to anything: the widths decide.
  const QFont System = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Order is preference, and position matters: the fallback after the loop takes index 3, which is
  // the system font after the three named families. Adding or moving an entry before it means
  // changing that index.
  std::vector<QFont> Candidates;
  for (const char* Family : {"Courier New", "DejaVu Sans Mono", "Liberation Mono"}) {
    QFont F(QString::fromLatin1(Family));
    F.setStyleHint(QFont::TypeWriter);
    Candidates.push_back(F);
  }
  Candidates.push_back(System);
  QFont Monospace(QStringLiteral("monospace"));
  Monospace.setStyleHint(QFont::Monospace);
  Candidates.push_back(Monospace);
  // Iterating by reference leaves the requested size on the stored fonts, so the fallback is sized
  // as well. A font set in pixels reports a point size of -1, which is why the pixel size is the
  // last resort.
  for (QFont& F : Candidates) {
    // Without a size asked for, the size of the system's fixed-pitch font.
    if (Pixels > 0)
      F.setPixelSize(Pixels);
    else if (System.pointSizeF() > 0)
      F.setPointSizeF(System.pointSizeF());
    else
      F.setPixelSize(System.pixelSize());
    if (LinesUpColumns(F))
      return F;
  }
  // None lines up: the system's choice is still the nearest.
  return Candidates[3];
}

QLabel* PageTitle(const QString& Text, QWidget* Parent) {
  auto* L = new QLabel(Text, Parent);
  QFont F = L->font();
  F.setBold(true);
  F.setPixelSize(16);
  L->setFont(F);
  return L;
}

QString TElidedLabel::ShownText() const {
  // Measured against the contents rectangle, the same area paintEvent draws in, so frame and
  // margins are already taken off.
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// With the tooltip "Item" and a cut text, the result is "Item", a line break and the whole text. A
// text that fits adds nothing, and with no tooltip either the result is empty.
QString TElidedLabel::HintText() const {
  if (!Elided())
    return toolTip();
  return toolTip().isEmpty() ? text() : toolTip() + QLatin1Char('\n') + text();
}

QSize TElidedLabel::minimumSizeHint() const {
  // The width of one "…" is the floor, so a layout can shrink the label almost to nothing; the
  // height stays QLabel's own.
  return QSize(fontMetrics().horizontalAdvance(QStringLiteral("\u2026")),
               QLabel::minimumSizeHint().height());
}

// Replaces QLabel's painting, which would draw the uncut text. The frame must therefore be drawn
// here too, and the text is drawn as plain text in the label's own alignment, palette and enabled
// state.
void TElidedLabel::paintEvent(QPaintEvent*) {
  QPainter P(this);
  drawFrame(&P);
  style()->drawItemText(&P, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                        palette(), isEnabled(), ShownText(), foregroundRole());
}

bool TElidedLabel::event(QEvent* Event) {
  // Handled here because the default would show toolTip() alone, without the cut text. The hint is
  // worked out at each request, so it follows the current width and text.
  if (Event->type() == QEvent::ToolTip) {
    const QString Hint = HintText();
    if (Hint.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(static_cast<QHelpEvent*>(Event)->globalPos(), Hint, this);
    return true;
  }
  return QLabel::event(Event);
}

QLabel* ValueLabel(const char* Name, int Width, QWidget* Parent, Qt::Alignment Align) {
  auto* L = new TElidedLabel(Parent);
  L->setObjectName(QString::fromLatin1(Name));
  // The width is fixed, so a changing value never shifts the layout; a long one is cut instead.
  L->setFixedWidth(Width);
  L->setAlignment(Align | Qt::AlignVCenter);
  return L;
}

QLabel* CaptionLabel(const QString& Text, QWidget* Parent) {
  return new TElidedLabel(Text, Parent);
}

QPushButton* FixedButton(const char* Name, const QString& Text, int Width, int Height,
                         QWidget* Parent) {
  auto* B = new QPushButton(Text, Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->setFixedSize(Width, Height);
  return B;
}

QFrame* SunkenRule(QWidget* Parent) {
  auto* Rule = new QFrame(Parent);
  Rule->setFrameShape(QFrame::HLine);
  Rule->setFrameShadow(QFrame::Sunken);
  return Rule;
}

TBand::TBand(const QString& Caption, QWidget* Parent) : QWidget(Parent), FCaption(Caption) {
  // The 13-pixel font has to fit the fixed height of 18; only the width follows the layout.
  setFont(PageFont(13));
  setFixedHeight(18);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TBand::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.fillRect(rect(), BandColour);
  P.setPen(BandBorder);
  // A one-pixel outline extends one pixel past the given width and height, so both are reduced by
  // 1 to keep the right and bottom edges inside the widget.
  P.drawRect(rect().adjusted(0, 0, -1, -1));
  P.setPen(Qt::white);
  P.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, FCaption);
}

} // namespace kelvo
