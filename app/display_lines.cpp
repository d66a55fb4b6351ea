// Breaks an editor's text into the lines it shows, with the editor's own font, options and width.
#include "app/display_lines.h"

#include "app/deferred_font.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

QStringList displayLines(QPlainTextEdit &editor) {
    // Counted in the font the editor shows them in, also before its first show.
    DeferredFont::apply(editor);
    const QTextDocument *document = editor.document();
    if (document->isEmpty()) return {};
    // Each text line is broken the way the editor breaks it for display: the document's font
    // and text option over the viewport's width less the margins. Laid out here rather than
    // taken from the editor, whose own layout waits until its tab is shown.
    const qreal width = editor.viewport()->width() - 2 * document->documentMargin();
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QTextLayout layout(text, document->defaultFont());
        layout.setTextOption(document->defaultTextOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        if (layout.lineCount() == 0) lines << text;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            lines << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        }
    }
    // The empty line after a line break at the very end is not a line of the text.
    if (document->blockCount() > 1 && document->lastBlock().text().isEmpty()) lines.removeLast();
    return lines;
}
