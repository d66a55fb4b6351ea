// The lines of a plain-text editor as it shows them: a wrapped line counts as its display lines.
#pragma once

#include <QStringList>

class QPlainTextEdit;

QStringList displayLines(QPlainTextEdit &editor);
