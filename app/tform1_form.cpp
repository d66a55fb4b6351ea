// The main window's form: its controls, their geometry and texts, the tab order and the menu.
// The window (tform1.cpp) gives the controls their work.
#include "app/tform1_form.h"

#include "app/deferred_font.h"
#include "link/port_choices.h"
#include "operator/window_captions.h"
#include "printing/sample_receipt.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

namespace {

constexpr int kClientWidth = 597;
// The height covers the pages and the status bar but not the menu bar: of the 450 pixels, 19 go to
// the status bar and 431 are left for the tab widget, its tabs included.
constexpr int kClientHeight = 450;
constexpr int kStatusBarHeight = 19;

// A string_view need not end in a zero byte, so its length is passed along.
QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A caption as a screen reader says it: without the '&' of its Alt+letter.
QString withoutMnemonic(const QString &text) {
    return qtText(tarvel::captions::withoutMnemonic(text.toStdString()));
}

QLabel *placeLabel(QWidget *page, const char *name, const QString &text, int left, int top) {
    auto *label = new QLabel(text, page);
    label->setObjectName(name);
    label->move(left, top);
    // Nothing lays out these pages, so the label must take its size from its text itself. It
    // measures with the font inherited from the page, which therefore has to be in the form
    // already.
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

// The array's length is deduced, so a longer or shorter list needs no change here; the items keep
// the array's order.
template <std::size_t N> QStringList choices(const std::array<std::string_view, N> &list) {
    QStringList items;
    for (std::string_view item : list)
        items << qtText(item);
    return items;
}

// The label must exist first: the box takes its accessible name from it and becomes its buddy, so
// the label's Alt+letter moves the focus to the box.
QComboBox *placeCombo(QWidget *page, const char *name, QLabel *label, const QStringList &items,
                      const QString &text, QRect geometry) {
    auto *box = new QComboBox(page);
    box->setObjectName(name);
    box->setEditable(true);
    // By default Enter in an editable box would add the typed text to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr); // keep exactly what the operator types
    box->addItems(items);
    // This must follow addItems(), which selects the first item of a box that was empty and puts
    // its text into the line edit. Setting the text leaves the current index at that first item,
    // so read currentText() for the value, not the index.
    box->setEditText(text);
    box->setGeometry(geometry);
    box->setAccessibleName(withoutMnemonic(label->text()));
    label->setBuddy(box);
    return box;
}

} // namespace

// The order matters: the font is set before the children that inherit and measure with it, the tab
// widget exists before the pages are added to it, and the size comes last because it needs the
// finished menu. The build calls also fix the tab indexes: connect 0, status 1, printing 2.
void TForm1Form::setupUi(QMainWindow *form) {
    form->setObjectName("TForm1");
    form->setWindowTitle(qtText(tarvel::captions::kTitle));
    // CustomizeWindowHint drops the default title bar set, so just the parts listed here are asked
    // for; the maximize button is left out because the size is fixed.
    form->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont font = QApplication::font();
    // Given in pixels, like the geometry of the controls, so the text does not grow out of them
    // with the screen's DPI setting.
    font.setPixelSize(11);
    form->setFont(font);

    PageControl1 = new QTabWidget(form);
    PageControl1->setObjectName("PageControl1");
    form->setCentralWidget(PageControl1);
    buildConnectTab();
    buildStatusTab();
    buildPrintTab();
    PageControl1->setCurrentIndex(0);

    buildStatusBar(form);
    buildMenu(form);
    // With a menu bar 22 pixels high, for example, the window becomes 597 by 472, and the pages
    // keep their height whatever the menu's font or style.
    form->setFixedSize(kClientWidth, form->menuBar()->sizeHint().height() + kClientHeight);
}

void TForm1Form::buildStatusBar(QMainWindow *form) {
    auto *bar = new QStatusBar(form);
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
    StatusPanel0->setAccessibleDescription(qtText(tarvel::captions::kPortPanelDescription));
    StatusPanel1->setAccessibleDescription(qtText(tarvel::captions::kLinkPanelDescription));
    bar->addWidget(StatusPanel0, 0);
    // Stretch 0 keeps panel 0 at its 100 pixels and stretch 1 gives panel 1 the rest. A
    // showMessage() on this bar would hide both panels while it lasts, as it does with widgets
    // added by addWidget().
    bar->addWidget(StatusPanel1, 1);

    SearchProgress = new QProgressBar(bar);
    SearchProgress->setObjectName("SearchProgress");
    SearchProgress->setAccessibleName(qtText(tarvel::captions::kProgressName));
    SearchProgress->setFixedWidth(140);
    SearchProgress->setTextVisible(true);
    // While hidden it takes no room; once shown it takes its 140 pixels at the right end from
    // panel 1.
    SearchProgress->hide();
    bar->addPermanentWidget(SearchProgress);
    form->setStatusBar(bar);
}

void TForm1Form::buildConnectTab() {
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    // The page is created without a parent; addTab() makes the tab widget its owner and passes the
    // form's font down, so it comes before the controls are placed.
    PageControl1->addTab(TabSheet3, qtText(tarvel::captions::kTabs[0]));

    // The rows are 48 pixels apart, and each label stands 16 pixels above its field: label at 96,
    // box at 112, next label at 144.
    Label42 = placeLabel(TabSheet3, "Label42", qtText(tarvel::captions::kPortLabel), 184, 96);
    ComboBox1 = placeCombo(TabSheet3, "ComboBox1", Label42, choices(tarvel::kPortChoices),
                           qtText(tarvel::kDefaultPort), {144, 112, 140, 21});
    Label43 = placeLabel(TabSheet3, "Label43", qtText(tarvel::captions::kSpeedLabel), 184, 144);
    ComboBox2 = placeCombo(TabSheet3, "ComboBox2", Label43, choices(tarvel::kSpeedChoices),
                           qtText(tarvel::kDefaultSpeed), {144, 160, 140, 21});
    Label34 = placeLabel(TabSheet3, "Label34", qtText(tarvel::captions::kPasswordLabel), 168, 192);
    Edit33 = new QLineEdit(TabSheet3);
    Edit33->setObjectName("Edit33");
    Edit33->setGeometry(144, 208, 140, 21);
    Edit33->setAccessibleName(withoutMnemonic(Label34->text()));
    Label34->setBuddy(Edit33);
    Button4 = placeButton(TabSheet3, "Button4", qtText(tarvel::captions::kConnectButton),
                          {336, 112, 129, 25});
    Button12 = placeButton(TabSheet3, "Button12", qtText(tarvel::captions::kSearchButton),
                           {336, 160, 129, 25});

    // Each call moves its second control to just after its first, so the chain must be built from
    // the front. By creation order the password field would come before the two buttons; here it
    // comes last.
    QWidget::setTabOrder(ComboBox1, ComboBox2);
    QWidget::setTabOrder(ComboBox2, Button4);
    QWidget::setTabOrder(Button4, Button12);
    QWidget::setTabOrder(Button12, Edit33);
}

void TForm1Form::buildStatusTab() {
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName("TabSheet4");
    PageControl1->addTab(TabSheet4, qtText(tarvel::captions::kTabs[1]));

    Memo1 = new QPlainTextEdit(TabSheet4);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(24, 24, 313, 353);
    QFont serif(QStringLiteral("Times New Roman"));
    // If the named family is not installed, the hint steers the font matching to another serif
    // font.
    serif.setStyleHint(QFont::Serif);
    serif.setPixelSize(15);
    DeferredFont::setWhenShown(Memo1, serif); // its tab is not the first shown
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setTabChangesFocus(true); // Tab moves on; it never types a tab character
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Three line breaks make four empty lines, so the memo does not start as a single block.
    Memo1->setPlainText(QStringLiteral("\n\n\n"));
    Memo1->setAccessibleName(qtText(tarvel::captions::kAnswerMemoName));
    Button15 = placeButton(TabSheet4, "Button15", qtText(tarvel::captions::kStateButton),
                           {392, 136, 145, 25});
    Button2 = placeButton(TabSheet4, "Button2", qtText(tarvel::captions::kStateCodeButton),
                          {392, 184, 145, 25});

    // The memo is created first, but Tab goes from Button2 to the memo and then to Button15.
    QWidget::setTabOrder(Button2, Memo1);
    QWidget::setTabOrder(Memo1, Button15);
}

void TForm1Form::buildPrintTab() {
    TabSheet11 = new QWidget;
    TabSheet11->setObjectName("TabSheet11");
    PageControl1->addTab(TabSheet11, qtText(tarvel::captions::kTabs[2]));

    Memo2 = new QPlainTextEdit(TabSheet11);
    Memo2->setObjectName("Memo2");
    Memo2->setGeometry(24, 24, 305, 353);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(13);
    DeferredFont::setWhenShown(Memo2, fixed); // its tab is not the first shown
    Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo2->setTabChangesFocus(true); // Tab moves on; it never types a tab character
    // Always shown, so the width left for the text stays the same as the text grows. A bar that
    // came and went would rewrap the lines and change what memo2DisplayLines() counts.
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setPlainText(
        QString::fromUtf8(tarvel::kInitialSampleText.data(),
                          static_cast<qsizetype>(tarvel::kInitialSampleText.size())));
    Memo2->setAccessibleName(qtText(tarvel::captions::kSampleMemoName));
    Button48 = placeButton(TabSheet11, "Button48", qtText(tarvel::captions::kPrintButton),
                           {408, 184, 105, 25});

    // Puts the print button ahead of the memo, the reverse of their creation order.
    QWidget::setTabOrder(Button48, Memo2);
}

void TForm1Form::buildMenu(QMainWindow *form) {
    // The first menuBar() call creates the bar, and setupUi() asks for its height after this
    // method has filled it.
    QMenuBar *bar = form->menuBar();
    bar->setObjectName("MainMenu1");
    N1 = bar->addMenu(qtText(tarvel::captions::kSampleMenu));
    N1->setObjectName("N1");
    N2 = N1->addAction(qtText(tarvel::captions::kOpenItem));
    N2->setObjectName("N2");
    // The platform's standard key, Ctrl+O on most desktops; it works on whichever tab is open,
    // because the action belongs to the window's menu.
    N2->setShortcut(QKeySequence::Open);
    N3 = N1->addAction(qtText(tarvel::captions::kSaveItem));
    N3->setObjectName("N3");
    N3->setShortcut(QKeySequence::Save);
}
