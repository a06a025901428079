#pragma once

#include <QFont>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

class QGroupBox;
class QLabel;
class QPalette;
class QWidget;

// How the window looks: its two faces, the frames, the colours taken from the palette, the
// captions fitted to their boxes, and how much of a long text a box lays out.

// MS Sans Serif, else Liberation Sans; Courier New, else Liberation Mono.
QFont sansSerifFont();
QFont fixedPitchFont();

// The window's icons: one die (the design's Image1, 16 pixels); three dice (before the start,
// 32, 48 and 64 pixels); and from the start on, the program's icon as the desktop's theme has
// it: the one die at 16 pixels and the three dice at the larger sizes.
QPixmap oneDieIcon();
QIcon threeDiceIcon();
QIcon programIcon();

// A group box draws its frame itself where the program's style is Fusion; how far its first
// row, designed to start at firstRowTop, moves down to clear the frame's line.
void drawFrameDirectly(QGroupBox* box);
int rowsBelowFrameLine(const QGroupBox* box, int firstRowTop);

// The window's own captions (the labels whose text is not the system's), and their fitting:
// each caption kept whole in a substitute face, growing into the room beside it or, where
// there is none, all drawn in one narrower stretch of the face.
QList<QLabel*> fixedCaptions(const QWidget* window);
void fitCaptions(const QList<QLabel*>& captions);

// A read-only box on the button face in the button's text colour; the link's blue, or the
// palette's link colour where the blue would not read; a disabled widget drawn as enabled.
void drawOnButtonFace(QWidget* box, const QPalette& source);
void colourAsLink(QWidget* link, const QPalette& source);
void drawDisabledAsEnabled(QWidget* widget);

// What a read-only box lays out of a text: its head, cut where a hostile text would stall the
// layout, with invisible break opportunities in runs too long to wrap.
QString shownPartOfBox(const QString& text);
QString withBreakOpportunities(const QString& text);
