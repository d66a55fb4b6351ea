// The main window as the Qt view of the operator presenter: the form's widgets wired to the
// presenter's handlers, and the buttons fitted to their texts. It decides nothing itself.
#include "app/tform1.h"

#include "app/display_lines.h"
#include "app/log/exchange_log_keeper.h"
#include "app/long_texts.h"
#include "app/operator_change.h"
#include "app/port_tooltips.h"
#include "app/tform1_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <algorithm>
#include <array>

TForm1::TForm1(std::unique_ptr<OperatorDialogs> dialogs, QWidget *parent)
    : QMainWindow(parent), dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>()) {
    setupUi(this);
    view_ = std::make_unique<View>(*this, *dialogs_);
    presenter_ = std::make_unique<tarvel::OperatorPresenter>(*view_, settings_);
    log_ = new ExchangeLogKeeper(*this, presenter_->exchangeLog());
    connectControls();
}

void TForm1::connectControls() {
    PortToolTips::attach(ComboBox1);
    keepStartInView(*ComboBox1);
    // Only the operator's change of the text counts; the program's own settings do not.
    new OperatorChangeWatch(ComboBox1, [this] { presenter_->ComboBox1Change(); });
    connect(Button4, &QPushButton::clicked, this, [this] { presenter_->Button4Click(); });
    connect(Button12, &QPushButton::clicked, this, [this] { presenter_->Button12Click(); });
    connect(Button15, &QPushButton::clicked, this, [this] { presenter_->Button15Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { presenter_->Button2Click(); });
    connect(Button48, &QPushButton::clicked, this, [this] { presenter_->Button48Click(); });
    connect(N2, &QAction::triggered, this, [this] { presenter_->N2Click(); });
    connect(N3, &QAction::triggered, this, [this] { presenter_->N3Click(); });
    // Esc stops the running exchange as its button does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { presenter_->requestStop(false); });
    connect(log_, &ExchangeLogKeeper::escapePressed, this,
            [this] { presenter_->requestStop(false); });
    connect(view_->timer(), &QTimer::timeout, this, [this] { presenter_->idleTick(); });
}

TForm1::~TForm1() {
    // The log window reads the presenter's log: it goes first. The presenter then stops a
    // running exchange and shows its end while the widgets are still here.
    delete log_;
    log_ = nullptr;
    presenter_.reset();
    view_->closeQueue();
}

QStringList TForm1::buttonTexts(const QPushButton *button) const {
    QStringList texts;
    for (const std::string &text : presenter_->buttonTexts(view_->control(button)))
        texts << QString::fromStdString(text);
    return texts;
}

// A button that is too narrow for one of its texts grows about its centre, staying on its page;
// the controls around it stay where they are.
void TForm1::fitButtonsToTexts() {
    for (QPushButton *button : {Button4, Button12, Button15, Button2, Button48}) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const int margins = button->width() - contents.width();
        const QFontMetrics metrics(button->font());
        int wanted = button->width();
        for (const QString &text : buttonTexts(button))
            wanted = std::max(wanted, metrics.horizontalAdvance(text) + margins + 4);
        if (wanted == button->width()) continue;
        QRect geometry = button->geometry();
        const int parentWidth = button->parentWidget()->width();
        wanted = std::min(wanted, parentWidth);
        int left = geometry.center().x() - wanted / 2;
        left = std::clamp(left, 0, std::max(0, parentWidth - wanted));
        button->setGeometry(left, geometry.top(), wanted, geometry.height());
    }
}

void TForm1::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    fitButtonsToTexts(); // the pages have their final size and the buttons their font now
    if (QScreen *s = screen()) move(s->availableGeometry().center() - rect().center());
    presenter_->FormShow();
}

void TForm1::closeEvent(QCloseEvent *event) {
    presenter_->FormClose();
    event->accept();
}

QStringList TForm1::memo2DisplayLines() {
    return displayLines(*Memo2);
}
