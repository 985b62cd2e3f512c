#pragma once

/// @file
/// A fixed list of identifiers as a list model that reports clicks.

#include <Util/ZQtUtilExport.h>

#include <QAbstractListModel>
#include <QMetaType>
#include <QStringList>

#include <functional>
#include <memory>

namespace Zelvan::Util {

/// Told which item of a SimpleModel was clicked. Observers are not owned by the model.
class ISimpleModelObserver
{
public:
    virtual ~ISimpleModelObserver() = default;
    /// The item `uid` was clicked (its "Click" role was written).
    virtual void OnClicked(const QString& uid) = 0;
};

/// A fixed list of item identifiers as a read-only list model for views. Each row has the
/// identifier, a title computed by the caller's function and an icon path. A caller holding
/// only the QAbstractItemModel* reports a click and (un)subscribes observers by writing roles:
/// @verbatim
///   role  name        data()                         setData()
///   257   "Uid"       the identifier                 false
///   258   "Title"     titleFunction(identifier)      false
///   259   "IconPath"  "qrc:/icons/%1.png", every "_" false
///                     of the identifier made "/"
///   260   "Click"     invalid                        on a row of this model: every observer's
///                                                    OnClicked(identifier), in subscription
///                                                    order, before it returns; true
///   261               invalid                        on the invalid index: subscribes the
///                                                    ISimpleModelObserver* in the value; true
///   262               invalid                        on the invalid index: unsubscribes it; true
/// @endverbatim
/// Any other role, index or combination gives an invalid QVariant or false. A value that
/// holds no observer pointer subscribes or unsubscribes nothing (and still returns true).
/// An observer is subscribed at most once. setData never emits dataChanged: the data do not
/// change. Observers are called on the thread that calls setData.
class SimpleModel : public QAbstractListModel
{
    Q_OBJECT
public:
    /// The roles of the table above.
    enum Role {
        UidRole = Qt::UserRole + 1, ///< 257 "Uid"
        TitleRole,                  ///< 258 "Title"
        IconPathRole,               ///< 259 "IconPath"
        ClickRole,                  ///< 260 "Click"
        SubscribeRole,              ///< 261, written on the invalid index
        UnsubscribeRole,            ///< 262, written on the invalid index
    };

    /// A model with Qt parent `parent` (may be null: the caller then owns it), taking both
    /// arguments over. The title function is called for every request of the "Title" role;
    /// without one, that role gives an invalid QVariant.
    ZQTUTIL_EXPORT static QAbstractItemModel* Create(
        QStringList&& items, std::function<QString(const QString&)>&& titleFunction, QObject* parent);

    ~SimpleModel() override;

    /// 0 for a valid parent, else the number of items.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// The row's identifier, title or icon path by the table above; invalid otherwise.
    QVariant data(const QModelIndex& index, int role) const override;
    /// A click or a subscription by the table above; false otherwise.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    /// 257 "Uid", 258 "Title", 259 "IconPath", 260 "Click".
    QHash<int, QByteArray> roleNames() const override;

private:
    class Impl;

    SimpleModel(QStringList&& items, std::function<QString(const QString&)>&& titleFunction, QObject* parent);
    bool isRow(const QModelIndex& index) const;

    std::unique_ptr<Impl> m_impl;
};

} // namespace Zelvan::Util

Q_DECLARE_METATYPE(Zelvan::Util::ISimpleModelObserver*)
