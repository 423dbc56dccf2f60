#pragma once

#include <QLineEdit>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QMenu;

class QFrame;
class QHBoxLayout;
class QLabel;
class QLayout;

namespace views {

// Starts a task the screen does not wait for; with AppState as the context it runs to
// its end even when the screen goes away.
void runDetached(QCoro::Task<> task, QObject *context);
// Starts the task `start` makes and runs it detached, reading outside every observation
// scope of the caller: a show event arrives inside the render of the screen that shows
// this one, whose scope must not take up what the loads look at before their first wait.
void runUnobserved(QObject *context, const std::function<QCoro::Task<>()> &start);

// A spinner above a secondary text, centred: what a data screen shows while its first
// load runs.
[[nodiscard]] QWidget *loadingPage(const QString &text, QWidget *parent = nullptr);
// The data screens' toolbar: their refresh control at the right.
[[nodiscard]] QHBoxLayout *toolbarRow(QWidget *control);

// Calls `call` once on a later turn of the event loop however often it is asked
// before then: a screen reacting to state changes reacts once, outside the change.
class QueuedCall final
{
public:
    QueuedCall(QObject *context, std::function<void()> call);
    void request();

private:
    QObject *m_context;
    std::function<void()> m_call;
    bool m_queued = false;
};

// Empties the layout and deletes the widgets it held, for a part that is redrawn
// inside the page that stays. Not from inside one of those widgets' own handlers.
void clearLayout(QLayout *layout);
// Replaces what the page's layout holds with what `fill` adds, in a page that stays in
// its scroll area, so the reading position stays.
void refillPage(QWidget *page, const std::function<void()> &fill);

// Clears and fills `menu` each time it is about to open, so it always offers the
// choices of the moment and no action is deleted while it is being triggered.
void fillWhenOpened(QMenu *menu, std::function<void(QMenu *)> fill);

// A thin separator line.
[[nodiscard]] QFrame *separatorLine(Qt::Orientation orientation, QWidget *parent = nullptr, int length = 0);

// The search row above a filtered list: a magnifier, a borderless field with a
// placeholder, and a clear button only while there is text.
class SearchRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchRow)

public:
    explicit SearchRow(const QString &placeholder, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QToolButton *clearButton() const { return m_clear; }

signals:
    // Every edit, typed or cleared; the text as typed.
    void textChanged(const QString &text);

private:
    QLineEdit *m_field;
    QToolButton *m_clear;
};

// A filter menu of the regular (menu) bar: symbol and title, opening its menu at once.
class FilterMenuButton final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterMenuButton)

public:
    FilterMenuButton(const QString &symbol, QWidget *parent = nullptr);
    void setSymbol(const QString &symbol);
    void setTitle(const QString &title);
};

} // namespace views
