// A font an editor takes when it is first shown, or when its lines are counted before that.
// Each font the window loads costs start-up time; an editor on a tab not yet shown need not.
#pragma once

#include <QFont>
#include <QObject>

class QWidget;

class DeferredFont : public QObject {
    Q_OBJECT
public:
    // `widget` takes `font` as it is first shown, or at apply(), whichever comes first.
    static void setWhenShown(QWidget *widget, const QFont &font);
    // Gives `widget` its waiting font now; nothing when none waits.
    static void apply(QWidget &widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DeferredFont(QWidget *widget, const QFont &font);
    void give();

    QWidget *widget_;
    QFont font_;
    bool given_ = false;
};
