// Texts longer than their control: a network address in status panel 0 or the port box. The
// panel shows it cut in the middle, whole in its tooltip and to screen readers; the box shows
// its start ("rfc2217://host…"), not its tail, whenever the operator is not editing it.
#pragma once

#include <QString>

class QComboBox;
class QLabel;

// Shows `whole` in `label`, cut in the middle with "…" when it does not fit; then the tooltip
// and the accessible name hold it whole.
void showElided(QLabel &label, const QString &whole);
// The text showElided was given.
QString wholeText(const QLabel &label);

// Sets the box's text with its start in view.
void showStart(QComboBox &box, const QString &text);
// The box's start comes back into view each time the keyboard focus leaves it.
void keepStartInView(QComboBox &box);
