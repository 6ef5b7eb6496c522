#pragma once

#include "core/restore/StoreSearch.h"
#include "gui/RestoreModels.h"

namespace harbex {

// The hits of a search of every copy in the store, one row each, appended as
// the search finds them: the stored item, the copy's number, the path inside
// the copy, size and date.
class SearchHitsModel : public RestoreListModel {
    Q_OBJECT
public:
    enum Column { Item, Copy, Path, Size, Date, ColumnCount };

    using RestoreListModel::RestoreListModel;

    void clear();
    void append(const QList<restore::SearchHit>& hits);
    const QList<restore::SearchHit>& hits() const { return m_hits; }
    const restore::SearchHit& hit(int row) const { return m_hits.at(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    QString caption(int section) const override;

private:
    QList<restore::SearchHit> m_hits;
};

} // namespace harbex
