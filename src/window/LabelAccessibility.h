#pragma once

class AccessKeyLabel;
class QLineEdit;

// How a screen reader sees an AccessKeyLabel: a static text whose name is its accessible name
// (the caption beside it) or, without one, what it shows, and whose text is what it shows.
// Qt's own label gives a screen reader only a name, so a label named by its caption would
// hide its content. Installed once, before the first label is asked for; with it, the program's
// window is a frame, which Qt reports as a filler for a plain widget.
void installLabelAccessibility();

// The label is a link: a screen reader announces it so and can press it (clicked).
void markAsLink(AccessKeyLabel* label);

// The box shows a value that the window gives and the user reads: a screen reader hears it as a
// read-only text that is enabled, also while its panel is disabled so that it takes no input.
// Qt reports a box of a disabled panel as disabled, which a screen reader may skip as
// unavailable.
void markAsReadOnlyValue(QLineEdit* box);
