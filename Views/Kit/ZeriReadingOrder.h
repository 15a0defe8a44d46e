#pragma once

#include <QList>

class QWidget;

namespace tavirel {

// Tab and Shift+Tab in reading order: the widgets under a root that take the focus from the keyboard,
// visible and enabled, row by row from the top (widgets whose centres lie within a few points of
// each other share a row) and left to right within a row, wrapping at both ends. A scroll view's
// content is read as one block where the scroll view lies, so every control it holds, also those
// scrolled out of sight, comes before what follows it. It only orders; the keyboard rule
// (ZeriKeyboardRule) moves the focus along it.
namespace ZeriReadingOrder {

// Whether `widget` takes the keyboard focus from Tab.
bool takesKeyboardFocus(const QWidget* widget);
// A scroll view is no control of its own (its content's controls are), except where it edits text
// or lists items.
bool isPlainScrollView(const QWidget* widget);

QList<QWidget*> chain(QWidget* root);
// Where the focus starts in `root`: the first stop of its chain, or, when that stop is one option of
// a segmented picker, the picker's selected option. Null when the chain is empty.
QWidget* firstStop(QWidget* root);
// The stop after (or before) the focused widget of `root`'s window in `root`'s chain; where that
// widget has just been hidden or disabled, the walk goes on from its place. Null when there is no
// other stop to go to.
QWidget* nextStop(QWidget* root, bool next);
// The stop after (or before) `current` in `stops`, wrapping; the first (or the last) where `current`
// is none of them and lies in none of them. Null when `stops` is empty.
QWidget* nextIn(const QList<QWidget*>& stops, const QWidget* current, bool next);

} // namespace ZeriReadingOrder

} // namespace tavirel
