// The main window's form: its controls, their geometry and texts, the tab order, the menu and
// the file dialogs. The handlers that give the controls their work live in tform1.cpp.
#include "app/file_name_dialog.h"
#include "app/operator_change.h"
#include "app/port_choices.h"
#include "app/port_tooltips.h"
#include "app/settings_store.h"
#include "app/tform1.h"
#include "printing/sample_receipt.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

namespace {

const QString kCaption = QStringLiteral("Vemo-03  ПЕЧАТЬ v2");
constexpr int kClientWidth = 597;
constexpr int kClientHeight = 450;
constexpr int kStatusBarHeight = 19;

QLabel *placeLabel(QWidget *page, const char *name, const QString &text, int left, int top) {
    auto *label = new QLabel(text, page);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QPushButton *placeButton(QWidget *page, const char *name, const QString &text, QRect geometry) {
    auto *button = new QPushButton(text, page);
    button->setObjectName(name);
    button->setGeometry(geometry);
    // Enter and Return press the focused button, as Space does.
    button->setAutoDefault(true);
    return button;
}

QComboBox *placeCombo(QWidget *page, const char *name, QLabel *label, const QStringList &items,
                      const QString &text, QRect geometry) {
    auto *box = new QComboBox(page);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr); // keep exactly what the operator types
    box->addItems(items);
    box->setEditText(text);
    box->setGeometry(geometry);
    box->setAccessibleName(label->text());
    label->setBuddy(box);
    return box;
}

} // namespace

void TForm1::setupUi() {
    setObjectName("TForm1");
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont font = QApplication::font();
    font.setPixelSize(11);
    setFont(font);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    setCentralWidget(PageControl1);
    buildConnectTab();
    buildStatusTab();
    buildPrintTab();
    PageControl1->setCurrentIndex(0);

    auto *bar = new QStatusBar(this);
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(kStatusBarHeight);
    StatusPanel0 = new QLabel(bar);
    StatusPanel0->setObjectName("StatusBar1Panel0");
    StatusPanel0->setFixedWidth(100);
    StatusPanel1 = new QLabel(bar);
    StatusPanel1->setObjectName("StatusBar1Panel1");
    for (QLabel *panel : {StatusPanel0, StatusPanel1}) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText); // a port typed as "<b>COM1</b>" shows as typed
        panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    StatusPanel0->setAccessibleDescription(QStringLiteral("Порт"));
    StatusPanel1->setAccessibleDescription(QStringLiteral("Состояние связи с ФР"));
    bar->addWidget(StatusPanel0, 0);
    bar->addWidget(StatusPanel1, 1);
    setStatusBar(bar);

    buildMenu();
    setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
}

void TForm1::buildConnectTab() {
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    PageControl1->addTab(TabSheet3, QStringLiteral("Подключение ФР"));

    Label42 = placeLabel(TabSheet3, "Label42", QStringLiteral("СОМ порт"), 184, 96);
    ComboBox1 = placeCombo(TabSheet3, "ComboBox1", Label42, kPorts, "COM1", {144, 112, 140, 21});
    PortToolTips::attach(ComboBox1);
    Label43 = placeLabel(TabSheet3, "Label43", QStringLiteral("Скорость"), 184, 144);
    ComboBox2 = placeCombo(TabSheet3, "ComboBox2", Label43, kSpeeds, "115200", {144, 160, 140, 21});
    Label34 = placeLabel(TabSheet3, "Label34", QStringLiteral("Пароль (00-30h)"), 168, 192);
    Edit33 = new QLineEdit(TabSheet3);
    Edit33->setObjectName("Edit33");
    Edit33->setGeometry(144, 208, 140, 21);
    Edit33->setText(SettingsStore::defaultPassword());
    Edit33->setAccessibleName(Label34->text());
    Label34->setBuddy(Edit33);
    Button4 =
        placeButton(TabSheet3, "Button4", QStringLiteral("Подключить ФР"), {336, 112, 129, 25});
    Button12 = placeButton(TabSheet3, "Button12", QStringLiteral("Поиск ФР"), {336, 160, 129, 25});

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Button4);
    setTabOrder(Button4, Button12);
    setTabOrder(Button12, Edit33);

    // Only the operator's change of the text counts; the program's own settings do not.
    new OperatorChangeWatch(ComboBox1, [this] { ComboBox1Change(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
}

void TForm1::buildStatusTab() {
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName("TabSheet4");
    PageControl1->addTab(TabSheet4, QStringLiteral("Запрос состояния"));

    Memo1 = new QPlainTextEdit(TabSheet4);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(24, 24, 313, 353);
    QFont serif(QStringLiteral("Times New Roman"));
    serif.setStyleHint(QFont::Serif);
    serif.setPixelSize(15);
    Memo1->setFont(serif);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setTabChangesFocus(true); // Tab moves on; it never types a tab character
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setPlainText(QStringLiteral("\n\n\n"));
    Memo1->setAccessibleName(QStringLiteral("Ответ ФР"));
    Button15 =
        placeButton(TabSheet4, "Button15", QStringLiteral("Состояние ФР"), {392, 136, 145, 25});
    Button2 = placeButton(TabSheet4, "Button2", QStringLiteral("Запрос кода состояния"),
                          {392, 184, 145, 25});

    setTabOrder(Button2, Memo1);
    setTabOrder(Memo1, Button15);
    connect(Button15, &QPushButton::clicked, this, [this] { Button15Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm1::buildPrintTab() {
    TabSheet11 = new QWidget;
    TabSheet11->setObjectName("TabSheet11");
    PageControl1->addTab(TabSheet11, QStringLiteral("Печать"));

    Memo2 = new QPlainTextEdit(TabSheet11);
    Memo2->setObjectName("Memo2");
    Memo2->setGeometry(24, 24, 305, 353);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(13);
    Memo2->setFont(fixed);
    Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo2->setTabChangesFocus(true); // Tab moves on; it never types a tab character
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setPlainText(
        QString::fromUtf8(tarvel::kInitialSampleText.data(),
                          static_cast<qsizetype>(tarvel::kInitialSampleText.size())));
    Memo2->setAccessibleName(QStringLiteral("Образец чека"));
    Button48 = placeButton(TabSheet11, "Button48", QStringLiteral("Печать"), {408, 184, 105, 25});

    setTabOrder(Button48, Memo2);
    connect(Button48, &QPushButton::clicked, this, [this] { Button48Click(); });
}

void TForm1::buildMenu() {
    QMenuBar *bar = menuBar();
    bar->setObjectName("MainMenu1");
    N1 = bar->addMenu(QStringLiteral("Образец чека"));
    N1->setObjectName("N1");
    N2 = N1->addAction(QStringLiteral("Открыть"));
    N2->setObjectName("N2");
    N3 = N1->addAction(QStringLiteral("Сохранить"));
    N3->setObjectName("N3");
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    connect(N3, &QAction::triggered, this, [this] { N3Click(); });
}

// The file dialogs are built on first use: each costs a noticeable share of the start-up time.
// Once built, a dialog keeps the last name confirmed in it.
QFileDialog &TForm1::fileDialog(QFileDialog *&dialog, const char *name,
                                QFileDialog::AcceptMode mode) {
    if (dialog) return *dialog;
    dialog = new FileNameDialog(this, mode);
    dialog->setObjectName(name);
    return *dialog;
}
