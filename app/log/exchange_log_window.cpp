// The exchange log's window.
#include "app/log/exchange_log_window.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "operator/window_captions.h"

namespace {

// Often enough to look live, seldom enough that a babbling line costs the window little.
constexpr int kBatchIntervalMs = 100;
// One batch's most lines: a flood is taken in over several ticks, each a short block.
constexpr std::size_t kBatchLines = 250;

// A fixed-width font that draws the log's own letters: Cyrillic and the direction arrow of
// "ПК→ФР". A font without the arrow has it drawn from another font, at another size and width,
// so the columns no longer line up: the system's fixed font when it has both, else the first
// fixed-width family that does.
QFont logFont() {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const auto drawsLog = [](const QFont &font) {
        const QFontMetrics metrics(font);
        return metrics.inFont(QChar(0x2192)) && metrics.inFont(QChar(0x0416));
    };
    if (drawsLog(system)) return system;
    for (const QString &family : QFontDatabase::families(QFontDatabase::Cyrillic)) {
        if (!QFontDatabase::isFixedPitch(family)) continue;
        QFont font(family);
        font.setPointSizeF(system.pointSizeF());
        if (drawsLog(font)) return font;
    }
    return system;
}

} // namespace

ExchangeLogWindow::ExchangeLogWindow(const tarvel::LogLineStore &store, QWidget *parent)
    : QWidget(parent, Qt::Window), store_(store) {
    setObjectName("ExchangeLogWindow");
    setWindowTitle(
        QString::fromUtf8(tarvel::captions::kLogWindowTitle.data(),
                          static_cast<qsizetype>(tarvel::captions::kLogWindowTitle.size())));
    resize(760, 420);

    view_ = new QPlainTextEdit(this);
    view_->setObjectName("ExchangeLogView");
    view_->setAccessibleName(
        QString::fromUtf8(tarvel::captions::kLogViewName.data(),
                          static_cast<qsizetype>(tarvel::captions::kLogViewName.size())));
    view_->setReadOnly(true);
    view_->setUndoRedoEnabled(false);
    // Long frames are broken by the log itself; a line wider still wraps rather than hiding.
    view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view_->setFont(logFont());
    view_->setMaximumBlockCount(static_cast<int>(tarvel::kLogLinesKept));

    // Above the first line kept: how many older lines dropped off.
    note_ = new QLabel(this);
    note_->setObjectName("DroppedLinesNote");
    note_->hide();

    showPassword_ = new QCheckBox(QStringLiteral("Показывать пароль"), this);
    showPassword_->setObjectName("ShowPasswordBox");
    connect(showPassword_, &QCheckBox::toggled, this, [this] { reload(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(view_);
    layout->addWidget(showPassword_);

    // The operator's own scrolling decides whether the view follows: lines dropping off the top
    // move the scroll bar too, and must not stop it following.
    QScrollBar *bar = view_->verticalScrollBar();
    connect(bar, &QScrollBar::actionTriggered, this,
            [this, bar] { following_ = bar->sliderPosition() >= bar->maximum(); });
    connect(bar, &QScrollBar::sliderReleased, this,
            [this, bar] { following_ = bar->value() >= bar->maximum(); });

    batch_ = new QTimer(this);
    batch_->setInterval(kBatchIntervalMs);
    connect(batch_, &QTimer::timeout, this, [this] { takeNewLines(); });
}

bool ExchangeLogWindow::showPassword() const {
    return showPassword_->isChecked();
}

bool ExchangeLogWindow::followsEnd() const {
    return following_;
}

void ExchangeLogWindow::scrollToEnd() {
    QScrollBar *bar = view_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void ExchangeLogWindow::takeNewLines() {
    const tarvel::LogLineStore::Batch batch = store_.takeSince(cursor_, kBatchLines);
    dropped_ += batch.missed;
    if (!batch.lines.empty()) {
        const bool follow = followsEnd();
        const bool show = showPassword();
        QString text;
        for (const tarvel::LogLine &line : batch.lines) {
            if (!text.isEmpty()) text += '\n';
            text += QString::fromStdString(line.shown(show));
        }
        // One insertion for the whole batch: the view lays it out once, and its block limit
        // drops as many of the oldest lines.
        view_->appendPlainText(text);
        const std::uint64_t expected = shownLines_ + batch.lines.size();
        shownLines_ = static_cast<std::uint64_t>(view_->document()->blockCount());
        if (expected > shownLines_) dropped_ += expected - shownLines_;
        if (follow) scrollToEnd();
    }
    showDroppedNote();
    // A flood leaves more than one batch behind: take the rest at the next turn of the event
    // loop rather than in one long block.
    if (batch.lines.size() == kBatchLines) QTimer::singleShot(0, this, [this] { takeNewLines(); });
}

void ExchangeLogWindow::showDroppedNote() {
    note_->setVisible(dropped_ > 0);
    if (dropped_ > 0)
        note_->setText(QString::fromStdString(tarvel::droppedLinesNote(dropped_).text));
}

void ExchangeLogWindow::reload() {
    const bool follow = followsEnd();
    std::vector<tarvel::LogLine> lines = store_.snapshot(&cursor_);
    dropped_ = store_.droppedCount();
    // The store's note leads its snapshot; the window shows it above the lines.
    if (dropped_ > 0 && !lines.empty()) lines.erase(lines.begin());
    const bool show = showPassword();
    QString text;
    for (const tarvel::LogLine &line : lines) {
        if (!text.isEmpty()) text += '\n';
        text += QString::fromStdString(line.shown(show));
    }
    view_->setPlainText(text);
    shownLines_ = lines.empty() ? 0 : static_cast<std::uint64_t>(view_->document()->blockCount());
    showDroppedNote();
    if (follow) scrollToEnd();
}

void ExchangeLogWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    takeNewLines();
    batch_->start();
    emit visibilityChanged(true);
}

void ExchangeLogWindow::hideEvent(QHideEvent *event) {
    batch_->stop();
    QWidget::hideEvent(event);
    emit visibilityChanged(false);
}
