/*
 * Serves a list fixed at construction through Qt's model interface, and uses setData as a command
 * channel for callers that hold only the base pointer. A valid index carries a click, the invalid
 * index a subscription; both end in the observer list that Impl inherits. Reads and clicks pass
 * isRow first, so a foreign or out-of-range index never reaches the items.
 */
#include "Util/SimpleModel.h"

#include <Base/Core/EventHandlerList.h>

namespace Zelvan::Util {

class ZQTUTIL_NO_EXPORT SimpleModel::Impl
    : public Zelvan::Core::EventHandlerList<ISimpleModelObserver, Zelvan::Core::SyncExecutePolicy>
{
public:
    Impl(QStringList&& items, std::function<QString(const QString&)>&& titleFunction)
        : items(std::move(items)), titleFunction(std::move(titleFunction))
    {}

    // Const, so rows never come or go and the model has no insert, remove or reset signals to
    // emit.
    const QStringList items;
    const std::function<QString(const QString&)> titleFunction;
};

QAbstractItemModel* SimpleModel::Create(
    QStringList&& items, std::function<QString(const QString&)>&& titleFunction, QObject* parent)
{
    return new SimpleModel(std::move(items), std::move(titleFunction), parent);
}

SimpleModel::SimpleModel(QStringList&& items, std::function<QString(const QString&)>&& titleFunction, QObject* parent)
    : QAbstractListModel(parent), m_impl(std::make_unique<Impl>(std::move(items), std::move(titleFunction)))
{}

SimpleModel::~SimpleModel() = default;

int SimpleModel::rowCount(const QModelIndex& parent) const
{
    // Only the root has rows; without this a tree view would find the whole list again under each
    // item.
    return parent.isValid() ? 0 : m_impl->items.size();
}

QVariant SimpleModel::data(const QModelIndex& index, int role) const
{
    if (!isRow(index))
        return QVariant();
    const QString& uid = m_impl->items.at(index.row());
    switch (role) {
    case UidRole:
        return uid;
    case TitleRole:
        return m_impl->titleFunction ? QVariant(m_impl->titleFunction(uid)) : QVariant();
    case IconPathRole:
        // replace() edits in place, hence the copy: "a_b" gives "qrc:/icons/a/b.png" and the
        // stored identifier stays as it is.
        return QStringLiteral("qrc:/icons/%1.png").arg(QString(uid).replace('_', '/'));
    default:
        return QVariant();
    }
}

bool SimpleModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (index.isValid()) {
        if (role != ClickRole || !isRow(index))
            return false;
        m_impl->Notify(&ISimpleModelObserver::OnClicked, data(index, UidRole).toString());
        return true;
    }
    // qvariant_cast takes the pointer of the registered type, else tries Qt's conversion,
    // else gives null, which the observer list ignores.
    switch (role) {
    case SubscribeRole:
        m_impl->Subscribe(qvariant_cast<ISimpleModelObserver*>(value));
        return true;
    case UnsubscribeRole:
        m_impl->Unsubscribe(qvariant_cast<ISimpleModelObserver*>(value));
        return true;
    default:
        return false;
    }
}

QHash<int, QByteArray> SimpleModel::roleNames() const
{
    // The two subscription roles get no name, since no row answers to them.
    return {{UidRole, "Uid"}, {TitleRole, "Title"}, {IconPathRole, "IconPath"}, {ClickRole, "Click"}};
}

// A valid index may belong to another model or be out of range; neither is read.
bool SimpleModel::isRow(const QModelIndex& index) const
{
    // An index of a proxy model fails here as well; it has to be mapped to this model first.
    return index.isValid() && index.model() == this && index.column() == 0 && index.row() >= 0
        && index.row() < m_impl->items.size();
}

} // namespace Zelvan::Util
