#pragma once

class AccessKeyLabel;

// How a screen reader sees an AccessKeyLabel: a static text whose name is its accessible name
// (the caption beside it) or, without one, what it shows, and whose text is what it shows.
// Qt's own label gives a screen reader only a name, so a label named by its caption would
// hide its content. Installed once, before the first label is asked for.
void installLabelAccessibility();

// The label is a link: a screen reader announces it so and can press it (clicked).
void markAsLink(AccessKeyLabel* label);
