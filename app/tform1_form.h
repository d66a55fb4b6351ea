// The main window's form, as a designer leaves it: the controls under their designer names,
// their geometry, texts and tab order, the menu and the status bar. It builds widgets only; the
// window (TForm1) connects them to its handlers and fills them from the settings.
#pragma once

class QAction;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;

class TForm1Form {
public:
    // Builds the controls into `form`.
    void setupUi(QMainWindow *form);

    QTabWidget *PageControl1;
    QWidget *TabSheet3, *TabSheet4, *TabSheet11;
    QLabel *Label42, *Label43, *Label34;
    QComboBox *ComboBox1, *ComboBox2;
    QLineEdit *Edit33;
    QPushButton *Button4, *Button12, *Button15, *Button2, *Button48;
    QPlainTextEdit *Memo1, *Memo2;
    QLabel *StatusPanel0, *StatusPanel1; // the two panels of StatusBar1
    QProgressBar *SearchProgress;        // in the status bar while a search or a print job runs
    QMenu *N1;
    QAction *N2, *N3;
    QFileDialog *OpenDialog1 = nullptr, *SaveDialog1 = nullptr; // built on first use

private:
    void buildConnectTab();
    void buildStatusTab();
    void buildPrintTab();
    void buildStatusBar(QMainWindow *form);
    void buildMenu(QMainWindow *form);
};
