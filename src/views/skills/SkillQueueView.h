#pragma once

#include <memory>
#include <span>
#include <vector>

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include "records/CharacterRecords.h"
#include "views/kit/KeyedRows.h"
#include "views/skills/QueueRows.h"

class QListView;
class QStackedWidget;
class QTimer;

namespace app {
class AppState;
}

namespace views {
class ScreenObserver;
}

namespace views {
class RefreshControl;
}

namespace views::skills {


// The queue's header row (time left and the active skill's rate) followed by one row
// per entry, matched across updates by entry id.
class QueueListModel final : public KeyedRowsModel<QueueRow, QAbstractListModel>
{
public:
    using KeyedRowsModel::KeyedRowsModel;

    // `ownerID`: the character whose queue this is.
    void setContent(QueueHeader header, std::vector<QueueRow> rows, qint64 ownerID = 0);
    // Replaces the entry rows only: the header keeps the values of the last full draw.
    void setRows(std::vector<QueueRow> rows);
    [[nodiscard]] const QueueHeader &header() const { return m_header; }
    // The entry rows, the header's place left out.
    [[nodiscard]] std::span<const QueueRow> rows() const
    {
        return m_rows.empty() ? std::span<const QueueRow>() : std::span<const QueueRow>(m_rows).subspan(1);
    }

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QueueHeader m_header;
    qint64 m_owner = 0;
};

class QueueRowDelegate final : public QStyledItemDelegate
{
public:
    QueueRowDelegate(const QueueListModel &model, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintHeader(QPainter *painter, const QRect &area, const QPalette &palette) const;
    const QueueListModel &m_model;
};

// The Queue tab of a character: the time left until the queue is done and the rate
// of the skill in training, then every entry with its level, rate and finish, and for
// the entry in training a progress bar and the time left. The entries follow the
// clock every 5 seconds while shown. Starts the skills load when shown with no queue
// or an empty one.
class SkillQueueView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SkillQueueView)

public:
    enum class Content { Loading, List, Empty };

    explicit SkillQueueView(app::AppState &state, QWidget *parent = nullptr);
    ~SkillQueueView() override;

    void setCharacter(const records::EVECharacter &character);
    [[nodiscard]] const records::EVECharacter &character() const { return m_character; }

    // For tests.
    [[nodiscard]] Content content() const;
    [[nodiscard]] QueueListModel *model() const { return m_model; }
    [[nodiscard]] RefreshControl *refreshControl() const { return m_refresh; }
    // Redraws the entries as the row timer does.
    void tick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void loadIfNeeded();

    app::AppState &m_state;
    records::EVECharacter m_character;
    RefreshControl *m_refresh;
    QStackedWidget *m_stack;
    QListView *m_list;
    QueueListModel *m_model;
    QTimer *m_rowTimer;
    std::unique_ptr<ScreenObserver> m_observer;
};

} // namespace views::skills
