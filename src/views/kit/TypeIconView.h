#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "storage/TypeIconCache.h"

namespace common {
class Observer;
}

namespace views {

// Tells whether an item type is a blueprint. Reading observed state inside it (the
// static data's set of blueprint types) makes the icon views that call it redraw
// when that state changes.
using BlueprintTest = std::function<bool(qint64 typeID)>;

// A copy shows the copy picture whatever the static data says; otherwise a blueprint
// type shows the blueprint picture and every other type its plain icon. An empty
// test counts no type as a blueprint.
[[nodiscard]] storage::TypeIconCache::Variant typeIconVariant(qint64 typeID, std::optional<bool> isBlueprintCopy,
                                                              const BlueprintTest &isBlueprint);

// The picture a row of `typeID` shows: the cache's picture in the variant above, or a
// null image while it loads (a load is started then). The blueprint types are the
// static data's; reading them inside an observation scope registers them.
[[nodiscard]] QImage typeIcon(storage::TypeIconCache &cache, const QSet<qint64> &blueprintTypeIDs, qint64 typeID,
                              std::optional<bool> isBlueprintCopy);

// The pictures a list of items needs. Many items share a type: each type, as a copy or
// not, is kept once, so a list of thousands asks for each picture once. Gathering reads
// nothing but what it is handed, so it may run on a worker; asking runs on the main
// thread.
class TypeIconSet final
{
public:
    void add(qint64 typeID, std::optional<bool> isBlueprintCopy);
    void add(const TypeIconSet &other) { m_types.unite(other.m_types); }
    [[nodiscard]] bool empty() const { return m_types.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return m_types.size(); }
    // Starts the loads of the pictures the cache does not hold yet.
    void prefetch(storage::TypeIconCache &cache, const QSet<qint64> &blueprintTypeIDs) const;

private:
    QSet<std::pair<qint64, bool>> m_types;
};

// The picture of an item type in a size x size square centred in the widget,
// stretched and smoothed, or a faint rounded placeholder while it loads. Redraws by
// itself when the picture arrives.
class TypeIconView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TypeIconView)

public:
    TypeIconView(storage::TypeIconCache *cache, BlueprintTest isBlueprint, qint64 typeID,
                 std::optional<bool> isBlueprintCopy, qreal size, QWidget *parent = nullptr);
    ~TypeIconView() override;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    QPointer<storage::TypeIconCache> m_cache;
    BlueprintTest m_isBlueprint;
    qint64 m_typeID;
    std::optional<bool> m_isBlueprintCopy;
    qreal m_size;
    QImage m_picture; // null: the placeholder
    // Last, so that it is destroyed first and never renders into a half-destroyed view.
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views
